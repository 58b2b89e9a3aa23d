#!/usr/bin/python3
"""vdir_test.py VCARDROLL: the folder of cards that vcardroll --each writes
(a vdir) taken by the address-book tools of Unix that no one here wrote,
Debian's khard and vdirsyncer. A generated export of 1,000 contacts is
converted with --each; khard, with a configuration of its own in the
test's folder, lists every contact; vdirsyncer syncs the folder to a
Radicale server started as carddav_test.py starts it, which gives every
card back with the same values. After one phone of the export is edited,
converted again into the same folder and synced again, the server holds as
many cards as there are contacts, the edited one updated. Exits 77
(skipped) where a tool is missing, but under CI (CI set)."""

import os
import shutil
import subprocess
import sys
import tempfile

try:
    import vobject
    import radicale  # noqa: F401 (only its presence is asked)
except ImportError:
    vobject = None
if vobject is None or not shutil.which("khard") or not shutil.which("vdirsyncer"):
    print("vdir_test: khard, vdirsyncer, radicale or python3-vobject is missing "
          "(Debian: apt-get install khard vdirsyncer radicale python3-vobject)")
    sys.exit(1 if os.environ.get("CI") else 77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from carddav_test import MKCOL, radicale_server, request  # noqa: E402

CONTACTS = 1000
EDITED = 500


def export(edited):
    """An export of CONTACTS contacts, two of them namesakes; with `edited`,
    one phone changed."""
    lines = []
    for i in range(CONTACTS):
        name = "Anna Meyer" if i in (7, 8) else f"Name {i} Müller"
        phone = "+49 171 edited" if edited and i == EDITED else f"+49 171 {i}"
        lines.append('D,"' + '","'.join([str(i), name, phone, f"n{i}@example.com", "a note"]) + '"\r\n')
    return "".join(lines).encode("utf-8")


def values(text):
    card = vobject.readOne(text)
    return card.uid.value, (card.fn.value, sorted(t.value for t in card.contents.get("tel", [])),
                            sorted(e.value for e in card.contents.get("email", [])))


def convert(vcardroll, folder, edited):
    path = os.path.join(folder, "export.cdf")
    with open(path, "wb") as f:
        f.write(export(edited))
    subprocess.run([vcardroll, "--name", "2", "--tel", "3:cell", "--email", "4", "--each",
                    os.path.join(folder, "cards"), path], check=True)
    cards = {}
    for name in os.listdir(os.path.join(folder, "cards")):
        with open(os.path.join(folder, "cards", name), encoding="utf-8") as f:
            uid, held = values(f.read())
        if name != uid.removeprefix("urn:uuid:") + ".vcf":
            sys.exit(f"vdir_test: the card of {uid} is in {name}")
        cards[uid] = held
    return cards


def on_server(port, path):
    status, body = request(port, "GET", path)
    if status != 200:
        sys.exit(f"vdir_test: GET {path}: {status}")
    return dict(values(card.serialize()) for card in vobject.readComponents(body.decode("utf-8")))


def main():
    vcardroll = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        cards = convert(vcardroll, folder, False)
        if len(cards) != CONTACTS:
            sys.exit(f"vdir_test: {len(cards)} card files for {CONTACTS} contacts")
        khard_config = os.path.join(folder, "khard.conf")
        with open(khard_config, "w") as f:
            f.write(f"[addressbooks]\n[[export]]\npath = {folder}/cards\n[general]\ndefault_action = list\n")
        listed = subprocess.run(["khard", "-c", khard_config, "list", "--parsable"], capture_output=True,
                                text=True, check=True).stdout.splitlines()
        if sorted(line.split("\t")[0] for line in listed) != sorted(cards):
            sys.exit(f"vdir_test: khard lists {len(listed)} contacts for {CONTACTS}")
        with radicale_server(folder) as port:
            path = "/cdf/book/"
            status, body = request(port, "MKCOL", path, MKCOL, {"Content-Type": "application/xml"})
            if status != 201:
                sys.exit(f"vdir_test: MKCOL {path}: {status} {body!r}")
            sync_config = os.path.join(folder, "vdirsyncer.conf")
            with open(sync_config, "w") as f:
                f.write(f'[general]\nstatus_path = "{folder}/status/"\n\n'
                        '[pair export]\na = "local"\nb = "server"\ncollections = null\n\n'
                        f'[storage local]\ntype = "filesystem"\npath = "{folder}/cards"\nfileext = ".vcf"\n\n'
                        f'[storage server]\ntype = "carddav"\nurl = "http://127.0.0.1:{port}{path}"\n'
                        'username = "cdf"\npassword = "cdf"\n')

            def sync():
                for command in (["discover"], ["sync"]):
                    done = subprocess.run(["vdirsyncer", "-c", sync_config] + command, capture_output=True,
                                          text=True, input="y\n" * 10)
                    if done.returncode != 0:
                        sys.exit(f"vdir_test: vdirsyncer {command[0]}: {done.returncode}\n{done.stderr}")

            sync()
            if on_server(port, path) != cards:
                sys.exit("vdir_test: the server's cards differ from the folder's after the first sync")
            edited = convert(vcardroll, folder, True)
            if len(edited) != CONTACTS:
                sys.exit(f"vdir_test: {len(edited)} card files for {CONTACTS} contacts after the edit")
            sync()
            held = on_server(port, path)
            if held != edited:
                sys.exit(f"vdir_test: {len(held)} cards on the server after the second sync, for {CONTACTS}"
                         " contacts, or the edited one not updated")
    print(f"vdir_test: khard listed all {CONTACTS} contacts; vdirsyncer put every card, and a second sync"
          " after an edit updated the one card")


if __name__ == "__main__":
    main()
