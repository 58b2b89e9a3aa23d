#!/usr/bin/python3
"""carddav_test.py VCARDROLL NOTES_CDF: has a CardDAV server that no one here
wrote (Debian's radicale) take every card that vcardroll writes, one PUT a
card, and give the same values back: for the shipped examples/notes.cdf and
a generated export of 3,000 contacts, as vCard 3.0 and 4.0. A card without a
UID gets 400 there, a UID that another card of the address book has 409.
The server looks through the whole book at each PUT, so a run's cards go
into books of 500, and the test itself sees that no UID repeats in a run. The server runs on 127.0.0.1 at a free port, with storage of its
own, and is stopped by its PID at the end. An export converted again after
one phone is edited and put again, each card at its UID, leaves as many
cards on the server as there are contacts, the edited one updated. Exits 77 (skipped) where radicale
or vobject is missing, but under CI (CI set)."""

import base64
import contextlib
import http.client
import os
import random
import socket
import subprocess
import sys
import tempfile
import time

try:
    import vobject
    import radicale  # noqa: F401 (only its presence is asked)
except ImportError:
    print("carddav_test: radicale or python3-vobject is missing (Debian: apt-get install radicale python3-vobject)")
    sys.exit(1 if os.environ.get("CI") else 77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vcard_roundtrip import generated  # noqa: E402

AUTH = {"Authorization": "Basic " + base64.b64encode(b"cdf:cdf").decode()}
MKCOL = b"""<?xml version="1.0" encoding="utf-8"?>
<D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
  <D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set>
</D:mkcol>"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(port, method, path, body=None, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        connection.request(method, path, body=body, headers={**AUTH, **(headers or {})})
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


def values(card):
    """What a card holds, by its UID."""
    def texts(name):
        return sorted(str(line.value) for line in card.contents.get(name, []))
    return card.uid.value, {name: texts(name) for name in ("fn", "n", "tel", "email", "categories", "note")}


def cards_of(text):
    """Each card of a vCard stream, as its own text."""
    cards, card = [], []
    for line in text.splitlines(keepends=True):
        card.append(line)
        if line.rstrip("\r\n") == "END:VCARD":
            cards.append("".join(card))
            card = []
    return cards


BOOK_SIZE = 500


def check(port, vcardroll, export, charset, version, book, fields):
    with tempfile.NamedTemporaryFile(suffix=".cdf") as f:
        f.write(export)
        f.flush()
        name, tel, email, categories = fields
        done = subprocess.run([vcardroll, "--charset", charset, "--vcard", version, "--name", str(name), "--tel",
                               f"{tel}:cell", "--email", str(email), "--categories", str(categories), "--note", "last",
                               f.name], capture_output=True, check=True)
    cards = cards_of(done.stdout.decode("utf-8"))
    sent, back = {}, {}
    for first in range(0, len(cards), BOOK_SIZE):
        path = f"/cdf/{book}-{first // BOOK_SIZE}/"
        status, body = request(port, "MKCOL", path, MKCOL, {"Content-Type": "application/xml"})
        if status != 201:
            sys.exit(f"MKCOL {path}: {status} {body!r}")
        for i, card in enumerate(cards[first:first + BOOK_SIZE], first):
            status, body = request(port, "PUT", f"{path}{i}.vcf", card.encode("utf-8"),
                                   {"Content-Type": "text/vcard; charset=utf-8"})
            if status != 201:
                sys.exit(f"{book}: PUT of card {i}: {status} {body!r}\n{card}")
            uid, held = values(vobject.readOne(card))
            if uid in sent:
                sys.exit(f"{book}: card {i} repeats the UID {uid}")
            sent[uid] = held
        status, body = request(port, "GET", path)
        if status != 200:
            sys.exit(f"GET {path}: {status}")
        back.update(values(card) for card in vobject.readComponents(body.decode("utf-8")))
    if back != sent:
        differ = [uid for uid in sent if back.get(uid) != sent[uid]]
        sys.exit(f"{book}: {len(differ)} of {len(sent)} cards came back changed, such as {differ[:1]}")
    return len(sent)


def reimport(port, vcardroll):
    """Puts the cards of an export, each at its UID, then again after one
    phone of it is edited; gives the cards the server holds then."""
    contacts = [[str(i), f"Name {i}", f"+49 171 {i}", f"n{i}@example.com", "Work", "a note"] for i in range(100)]
    # Namesakes keep their UIDs by their order.
    contacts[7][1] = contacts[8][1] = "Anna Meyer"
    path = "/cdf/reimport/"
    status, body = request(port, "MKCOL", path, MKCOL, {"Content-Type": "application/xml"})
    if status != 201:
        sys.exit(f"MKCOL {path}: {status} {body!r}")
    for edit in (False, True):
        if edit:
            contacts[8][2] = "+49 171 edited"
        export = "".join('D,"' + '","'.join(fields) + '"\r\n' for fields in contacts).encode()
        with tempfile.NamedTemporaryFile(suffix=".cdf") as f:
            f.write(export)
            f.flush()
            done = subprocess.run([vcardroll, "--name", "2", "--tel", "3", "--email", "4", f.name],
                                  capture_output=True, check=True)
        for card in cards_of(done.stdout.decode("utf-8")):
            uid = vobject.readOne(card).uid.value.removeprefix("urn:uuid:")
            status, body = request(port, "PUT", f"{path}{uid}.vcf", card.encode("utf-8"),
                                   {"Content-Type": "text/vcard; charset=utf-8"})
            if status not in (201, 204):
                sys.exit(f"reimport: PUT of {uid}: {status} {body!r}")
    status, body = request(port, "GET", path)
    held = [values(card)[1] for card in vobject.readComponents(body.decode("utf-8"))]
    if len(held) != len(contacts):
        sys.exit(f"reimport: {len(held)} cards on the server after a second import, for {len(contacts)} contacts")
    phones = sorted(tel for card in held for tel in card["tel"])
    if "+49 171 edited" not in phones or "+49 171 8" in phones:
        sys.exit("reimport: the edited phone was not updated")
    return len(held)


@contextlib.contextmanager
def radicale_server(folder):
    """A Radicale server on 127.0.0.1 at a free port, with its storage and
    configuration in `folder`, for as long as the block runs; gives the
    port."""
    port = free_port()
    config = os.path.join(folder, "radicale.conf")
    with open(config, "w") as f:
        f.write(f"[server]\nhosts = 127.0.0.1:{port}\n[auth]\ntype = none\n[rights]\ntype = owner_only\n"
                f"[storage]\nfilesystem_folder = {folder}/collections\n[logging]\nlevel = warning\n")
    server = subprocess.Popen([sys.executable, "-m", "radicale", "--config", config])
    try:
        for _ in range(100):
            try:
                request(port, "OPTIONS", "/")
                break
            except OSError:
                time.sleep(0.1)
        yield port
    finally:
        server.terminate()
        server.wait(30)


def main():
    vcardroll, notes = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as folder:
        with radicale_server(folder) as port:
            with open(notes, "rb") as f:
                example = f.read()
            cards = 0
            for version in ("3.0", "4.0"):
                cards += check(port, vcardroll, example, "utf-8", version, f"notes-{version}", (2, 3, 5, 6))
                export = generated(random.Random(f"carddav {version}"), "utf-8", 3000)
                cards += check(port, vcardroll, export, "utf-8", version, f"export-{version}", (2, 3, 4, 5))
            reimported = reimport(port, vcardroll)
    print(f"carddav_test: the server took all {cards} cards and gave back the same values; after an edit,"
          f" a second import left {reimported} cards for {reimported} contacts, the edited one updated")


if __name__ == "__main__":
    main()
