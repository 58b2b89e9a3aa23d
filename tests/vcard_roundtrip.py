#!/usr/bin/python3
"""vcard_roundtrip.py VCARDROLL NOTES_CDF ADDRESSES_CDF: has vobject (Debian's
python3-vobject), a vCard parser that no one here wrote, read back what
vcardroll writes, and checks that every card's values equal the fields of
the export they came from, byte for byte after unescaping, each read here
by the export's rules, not vcardroll's: FN, N, TEL, EMAIL, CATEGORIES and
the note through its lines for the shipped examples/notes.cdf and a
generated export of a few thousand contacts in every character set; N's
five parts, ADR's components, every address of an e-mail field, the types,
NICKNAME, ROLE and BDAY for a generated export that has them all and for
examples/addresses.cdf; and that every card has a UID of its own. Each as
vCard 3.0 and 4.0. Exits 77 (skipped) where vobject is missing, but under
CI (CI set)."""

import os
import random
import re
import unicodedata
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
    """The family and the given names: "Family, Given" with a comma; else
    the first word is the family name in a name written in Han, Hiragana,
    Katakana or Hangul, the last word in any other."""
    if "," in name:
        family, _, given = name.partition(",")
        return family.strip(" \t"), given.strip(" \t")
    words = name.replace("\u3000", " ").strip(" \t")
    if family_first(words):
        blank = min((i for i in (words.find(" "), words.find("\t")) if i >= 0), default=-1)
        return (words, "") if blank < 0 else (words[:blank], words[blank + 1:].strip(" \t"))
    blank = max(words.rfind(" "), words.rfind("\t"))
    if blank < 0:
        return words, ""
    return words[blank + 1:], words[:blank].strip(" \t")


def categories_of(field):
    """The categories of a category field: split at commas, each trimmed,
    none empty, each once."""
    categories = []
    for category in (part.strip(" \t") for part in field.split(",")):
        if category and category not in categories:
            categories.append(category)
    return categories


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
            "TEL": [fields[tel - 1]] if visible(fields[tel - 1]) else [],
            "EMAIL": [fields[email - 1]] if visible(fields[email - 1]) else [],
            "CATEGORIES": categories_of(fields[categories - 1]),
            "NOTE": note if visible(note) else "",
        }
        if got != want:
            sys.exit(f"{charset} {version}: card {got!r}\n  for contact {want!r}")
    return len(cards)


# Characters that every single-byte set below has, and the special ones of
# vCard text; none of them a control character.
LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789äöüÄÖÜßé"
SPECIAL = "\\,;:.'\"-/+()@ "
WIDE = "山田太郎€–—“”…"


def field_text(rng, low, high, chars):
    """A field's text of `low` to `high` characters from `chars`."""
    value = "".join(rng.choice(chars) for _ in range(rng.randint(low, high)))
    # A field holds no separator, and none made with the quote that closes
    # the line or with the separator behind it.
    return value.replace(SEPARATOR, ",").rstrip('",')


def generated(rng, charset, count):
    letters = LETTERS + (WIDE if charset in ("utf-8",) else "")

    def text(low, high, chars=letters + SPECIAL):
        return field_text(rng, low, high, chars)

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


def family_first(name):
    """Whether a name is written in Han, Hiragana, Katakana or Hangul, by its
    first character, as Unicode names it."""
    name = name.strip(" \t\u3000")
    return bool(name) and unicodedata.name(name[0], "").startswith(("CJK", "HIRAGANA", "KATAKANA", "HANGUL"))


def address_field(rng):
    """An e-mail field of one to three addresses, split as exports split
    them, one of them perhaps with a display name in front."""
    addresses = [f"{rng.choice(['anna', 'b.m', 'x_y'])}{rng.randint(0, 999)}@example.com"
                 for _ in range(rng.randint(1, 3))]
    shown = list(addresses)
    if rng.random() < 0.3:
        shown[0] = f"Anna Meyer <{addresses[0]}>"
    return rng.choice([", ", ",", ";", " ; ", " ", "\t"]).join(shown), addresses


PARTS_ARGS = ["--family", "2", "--given", "3", "--additional", "4", "--prefix", "5", "--suffix", "6",
              "--adr", "7,8,9,10,11:home", "--email", "12:work,pref", "--tel", "13:cell,pref", "--nickname", "14",
              "--role", "15", "--bday", "16", "--note", "last"]


def generated_with_parts(rng, count, version):
    """An export whose contacts carry N's parts, an address in five fields,
    several e-mail addresses in one field, a nickname, a role and a
    birthday; with what each contact's card must hold."""
    letters = LETTERS + WIDE

    def text(low, high, chars=letters + SPECIAL):
        return field_text(rng, low, high, chars)

    lines, wanted = ["X export header"], []
    for i in range(count):
        parts = [text(1, 10, letters), text(1, 10, letters), rng.choice(["", text(1, 8, letters)]),
                 rng.choice(["", "Dr.", "Prof."]), rng.choice(["", "Jr.", "PhD"])]
        adr = [text(0, 20), text(0, 12), text(0, 8), text(0, 6, "0123456789"), rng.choice(["", "Germany"])]
        emails, addresses = address_field(rng)
        tel = rng.choice(["+49 171/" + str(rng.randint(1000, 99999)), ""])
        nickname, role = text(0, 10), text(0, 10)
        bday = rng.choice(["1980-04-23", "19750101", "--1224", ""])
        note = text(0, 40)
        lines.append('D,"' + SEPARATOR.join([str(i)] + parts + adr + [emails, tel, nickname, role, bday, note]) + '"')
        family, given, additional, prefix, suffix = parts
        order = ([prefix, family, given, additional, suffix] if family_first(family)
                 else [prefix, given, additional, family, suffix])
        wanted.append({
            "FN": " ".join(p for p in order if p),
            "N": parts,
            "ADR": [["", ""] + [c if c.strip(" \t") else "" for c in adr]] if any(c.strip(" \t") for c in adr) else [],
            "EMAIL": addresses,
            "TEL": [tel] if tel else [],
            "NICKNAME": nickname if nickname.strip(" \t") else "", "ROLE": role if role.strip(" \t") else "",
            # vCard 3.0 has no date without a year.
            "BDAY": "" if bday.startswith("--") and version == "3.0" else bday,
            "NOTE": note if note.strip(" \t") else "",
        })
    return ("\r\n".join(lines) + "\r\n").encode("utf-8"), wanted


def check_parts(vcardroll, version):
    export, wanted = generated_with_parts(random.Random(f"parts {version}"), 2000, version)
    with tempfile.NamedTemporaryFile(suffix=".cdf") as f:
        f.write(export)
        f.flush()
        done = subprocess.run([vcardroll, "--vcard", version] + PARTS_ARGS + [f.name], capture_output=True)
    if done.returncode != 0 or (done.stderr and not (version == "3.0" and b"birthdays passed over" in done.stderr)):
        sys.exit(f"vcardroll failed ({done.returncode}): {done.stderr!r}")
    cards = list(vobject.readComponents(done.stdout.decode("utf-8")))
    if len(cards) != len(wanted):
        sys.exit(f"parts {version}: {len(cards)} cards for {len(wanted)} contacts")

    def types(line):
        given = [t.lower() for t in line.params.get("TYPE", [])]
        return given + (["pref"] if line.params.get("PREF") == ["1"] else [])

    def text(card, name):
        return card.contents[name][0].value if name in card.contents else ""

    for card, want in zip(cards, wanted):
        n = card.n.value
        adrs = card.contents.get("adr", [])
        got = {
            "FN": card.fn.value,
            "N": [n.family, n.given, n.additional, n.prefix, n.suffix],
            "ADR": [[a.value.box, a.value.extended, a.value.street, a.value.city, a.value.region, a.value.code,
                     a.value.country] for a in adrs],
            "EMAIL": [e.value for e in card.contents.get("email", [])],
            "TEL": [t.value for t in card.contents.get("tel", [])],
            "NICKNAME": text(card, "nickname"), "ROLE": text(card, "role"), "BDAY": text(card, "bday"),
            "NOTE": text(card, "note"),
        }
        if got != want:
            sys.exit(f"parts {version}: card {got!r}\n  for contact {want!r}")
        wanted_types = ([["home"]] * len(adrs) + [["work", "pref"] if version == "4.0" else ["internet", "work", "pref"]]
                        * len(want["EMAIL"]) + [["cell", "pref"]] * len(want["TEL"]))
        got_types = ([types(a) for a in adrs] + [types(e) for e in card.contents.get("email", [])]
                     + [types(t) for t in card.contents.get("tel", [])])
        if got_types != wanted_types:
            sys.exit(f"parts {version}: types {got_types} for {wanted_types}")
    return len(cards)


# The README's command for examples/addresses.cdf.
ADDRESSES_ARGS = ["--family", "2", "--given", "3", "--adr", "4,5,6,7,8:home", "--email", "9", "--tel", "10:cell,pref",
                  "--note", "last"]


def check_addresses(vcardroll, path, version):
    """The example of name parts, an address in five fields and several
    e-mail addresses in one field, each read back as the export has it."""
    done = subprocess.run([vcardroll, "--vcard", version] + ADDRESSES_ARGS + [path], capture_output=True, check=True)
    cards = list(vobject.readComponents(done.stdout.decode("utf-8")))
    with open(path, encoding="utf-8") as f:
        contacts = [line[3:].rstrip("\r\n").split(SEPARATOR) for line in f]
    if len(cards) != len(contacts):
        sys.exit(f"addresses {version}: {len(cards)} cards for {len(contacts)} contacts")
    for card, fields in zip(cards, contacts):
        n = card.n.value
        adr = [[a.value.street, a.value.city, a.value.region, a.value.code, a.value.country]
               for a in card.contents.get("adr", [])]
        emails = re.sub(r"[^,;<]*<([^>]*)>", r"\1", fields[8])
        want = ([fields[1], fields[2]], [fields[3:8]] if any(fields[3:8]) else [],
                [e for e in re.split(r"[,;\s]+", emails) if e])
        got = ([n.family, n.given], adr, [e.value for e in card.contents.get("email", [])])
        if got != want:
            sys.exit(f"addresses {version}: card {got!r}\n  for contact {want!r}")
    return len(cards)


def check_tables(vcardroll):
    """Every byte above ASCII of each single-byte character set, converted
    as Python's codecs convert it; a byte that cp1252 leaves undefined is a
    C1 control there, and C1 controls are left out of values."""
    high = bytes(range(0x80, 0x100))
    for charset in ("cp1252", "cp850", "cp437", "latin1"):
        with tempfile.NamedTemporaryFile(suffix=".cdf") as f:
            f.write(b'D,"1","a' + high + b'",""\r\n')
            f.flush()
            done = subprocess.run([vcardroll, "--charset", charset, "--name", "2", f.name], capture_output=True,
                                  check=True)
        name = next(vobject.readComponents(done.stdout.decode("utf-8"))).fn.value
        codec = "cp1252" if charset == "latin1" else charset
        want = "a" + "".join(bytes([b]).decode(codec, errors="ignore") or chr(b) for b in high)
        want = "".join(c for c in want if not 0x80 <= ord(c) <= 0x9F)
        if name != want:
            differ = [(hex(0x80 + i), g, w) for i, (g, w) in enumerate(zip(name[1:], want[1:])) if g != w]
            sys.exit(f"{charset}: {len(name)} characters for {len(want)}, first differences {differ[:3]}")
    return 4


def main():
    vcardroll, notes, addresses = sys.argv[1:4]
    with open(notes, "rb") as f:
        example = f.read()
    cards = check_tables(vcardroll)
    for version in ("3.0", "4.0"):
        cards += check(vcardroll, example, "utf-8", version, 2, 3, 5, 6)
        for charset in ("utf-8", "latin1", "cp1252", "cp850", "cp437"):
            export = generated(random.Random(f"{charset} {version}"), charset, 3000)
            cards += check(vcardroll, export, charset, version, 2, 3, 4, 5)
        cards += check_parts(vcardroll, version)
        cards += check_addresses(vcardroll, addresses, version)
    print(f"vcard_roundtrip: {cards} cards read back as they were exported")


if __name__ == "__main__":
    main()
