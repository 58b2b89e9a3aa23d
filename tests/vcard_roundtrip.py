#!/usr/bin/python3
"""vcard_roundtrip.py VCARDROLL NOTES_CDF: has vobject (Debian's
python3-vobject), a vCard parser that no one here wrote, read back what
vcardroll writes, and checks that every card's FN, N, TEL, EMAIL, CATEGORIES
and NOTE equal the fields of the export they came from, byte for byte after
unescaping, the note as the export means it (read here, not by vcardroll's
rule), and that every card has a UID of its own: for the shipped examples/notes.cdf, and for a generated export
of a few thousand contacts in every character set, as vCard 3.0 and 4.0.
Exits 77 (skipped) where vobject is missing, but under CI (CI set)."""

import os
import random
import subprocess
import sys
import tempfile

try:
    import vobject
except ImportError:
    print("vcard_roundtrip: python3-vobject is missing (Debian: apt-get install python3-vobject)")
    sys.exit(1 if os.environ.get("CI") else 77)

SEPARATOR = '","'


def note_of(lines):
    """The note of --note last, as an export means it: from the last field
    of the data line (lines[0]) through the continuation lines up to the
    last line that ends with a quote, which closes the field; where no line
    does, up to the last line that isn't blank."""
    closing = [i for i, line in enumerate(lines) if line.endswith('"')]
    if closing:
        return "\n".join(lines[:closing[-1] + 1])[:-1]
    written = [i for i, line in enumerate(lines) if line.strip(" \t")]
    return "\n".join(lines[:(written[-1] if written else 0) + 1])


def contacts_of(text):
    """The contacts of an export (str, CRs already gone): (fields, note) for
    each data line."""
    contacts = []
    for line in text.split("\n"):
        if line.startswith('D,"'):
            contacts.append([line[3:]])
        elif contacts:
            contacts[-1].append(line)
    result = []
    for lines in contacts:
        fields = lines[0].split(SEPARATOR)
        result.append((fields, note_of([fields[-1]] + lines[1:])))
    return result


def visible(text):
    return bool(text.strip(" \t"))


def structured_name(name):
    """The family and the given names, by vcardroll's rule."""
    if "," in name:
        family, _, given = name.partition(",")
        return family.strip(" \t"), given.strip(" \t")
    words = name.strip(" \t")
    blank = max(words.rfind(" "), words.rfind("\t"))
    if blank < 0:
        return words, ""
    return words[blank + 1:], words[:blank].strip(" \t")


def check(vcardroll, export, charset, version, name, tel, email, categories):
    with tempfile.NamedTemporaryFile(suffix=".cdf") as f:
        f.write(export)
        f.flush()
        args = [vcardroll, "--charset", charset, "--vcard", version, "--name", str(name), "--tel", f"{tel}:cell",
                "--email", str(email), "--categories", str(categories), "--note", "last", f.name]
        done = subprocess.run(args, capture_output=True)
    if done.returncode != 0 or (done.stderr and b"passed over" not in done.stderr):
        sys.exit(f"vcardroll failed ({done.returncode}): {done.stderr!r}")
    cards = list(vobject.readComponents(done.stdout.decode("utf-8")))
    contacts = contacts_of(export.decode("utf-8" if charset == "utf-8" else charset).replace("\r", ""))
    wanted = [c for c in contacts if visible(c[0][name - 1]) or visible(c[0][email - 1]) or visible(c[0][tel - 1])]
    if len(cards) != len(wanted):
        sys.exit(f"{charset} {version}: {len(cards)} cards for {len(wanted)} contacts")
    uids = [card.uid.value for card in cards]
    if len(set(uids)) != len(uids) or not all(uid.startswith("urn:uuid:") for uid in uids):
        sys.exit(f"{charset} {version}: UIDs missing or repeated")
    for card, (fields, note) in zip(cards, wanted):
        got = {
            "FN": card.fn.value,
            "N": (card.n.value.family, card.n.value.given),
            "TEL": [t.value for t in card.contents.get("tel", [])],
            "EMAIL": [e.value for e in card.contents.get("email", [])],
            "CATEGORIES": card.categories.value if "categories" in card.contents else [],
            "NOTE": card.note.value if "note" in card.contents else "",
        }
        # --tel comes before --email on the command line.
        full = next(f for f in (fields[name - 1], fields[tel - 1], fields[email - 1]) if visible(f))
        want = {
            "FN": full,
            "N": structured_name(fields[name - 1] if visible(fields[name - 1]) else ""),
            "TEL": [fields[tel - 1]] if fields[tel - 1] else [],
            "EMAIL": [fields[email - 1]] if fields[email - 1] else [],
            "CATEGORIES": [fields[categories - 1]] if fields[categories - 1] else [],
            "NOTE": note,
        }
        if got != want:
            sys.exit(f"{charset} {version}: card {got!r}\n  for contact {want!r}")
    return len(cards)


# Characters that every single-byte set below has, and the special ones of
# vCard text; none of them a control character.
LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789äöüÄÖÜßé"
SPECIAL = "\\,;:.'\"-/+()@ "
WIDE = "山田太郎€–—“”…"


def generated(rng, charset, count):
    letters = LETTERS + (WIDE if charset in ("utf-8",) else "")
    pool = letters + SPECIAL

    def text(low, high, chars=pool):
        value = "".join(rng.choice(chars) for _ in range(rng.randint(low, high)))
        # A field holds no separator and doesn't end with a quote.
        return value.replace(SEPARATOR, ",").rstrip('"')

    lines = ["X export header", "D note line before the first contact"]
    for i in range(count):
        name = rng.choice([text(1, 30), text(2, 10, letters) + ", " + text(2, 10, letters), ""])
        tel = rng.choice(["+49 171/" + str(rng.randint(1000, 99999)), "", text(3, 12)])
        email = rng.choice([text(2, 10, letters) + "@example.com", ""])
        category = rng.choice(["Work", "Work, Friends", "a;b\\c", ""])
        # A continuation line that began as a data line does would be one.
        note_lines = ["n" + line if line.startswith('D,"') else line
                      for line in (text(0, 100) for _ in range(rng.randint(1, 4)))]
        if rng.random() < 0.2:
            note_lines.insert(1, "")
        # A line inside the note that ends with a quote of its own.
        if rng.random() < 0.2:
            note_lines.insert(1, 'he said "see you"')
        if rng.random() < 0.2:
            note_lines.append("Dallas TX")
        data = 'D,"' + SEPARATOR.join([str(i), name, tel, email, category, note_lines[0]])
        lines.append(data)
        lines.extend(note_lines[1:])
        lines[-1] += '"'
        # Blank lines between contacts and behind the last, as exports have them.
        lines.extend(rng.choice([[], [], [""], ["", " \t"]]))
    return ("\r\n".join(lines) + "\r\n").encode("utf-8" if charset == "utf-8" else charset)


def main():
    vcardroll, notes = sys.argv[1:3]
    with open(notes, "rb") as f:
        example = f.read()
    cards = 0
    for version in ("3.0", "4.0"):
        cards += check(vcardroll, example, "utf-8", version, 2, 3, 5, 6)
        for charset in ("utf-8", "latin1", "cp1252", "cp850", "cp437"):
            export = generated(random.Random(f"{charset} {version}"), charset, 3000)
            cards += check(vcardroll, export, charset, version, 2, 3, 4, 5)
    print(f"vcard_roundtrip: {cards} cards read back as they were exported")


if __name__ == "__main__":
    main()
