#!/usr/bin/env python3
"""Runs two vcardroll programs, an earlier one and this build's, over
generated exports with every option and character set, and checks that they
write the same bytes, the same messages and the same status.

Usage: vcard_differential.py [--except-uids] PREVIOUS_VCARDROLL VCARDROLL [ROUNDS]

For a change that must leave every card as it was: build the previous commit,
and configure this build with -DCDF_PREVIOUS_VCARDROLL=PATH to run this as
the test vcard.differential. --except-uids compares a vcardroll whose UIDs
are made otherwise and that finds every problem in the data before the
first card: the UID lines are left out of the comparison, and where the
earlier one fails, only the status, since the first problem in the file
may be another than the one the earlier one told first; a run that writes
no card fails, and a Ctrl-Z with lines behind it is told.
"""

import os
import random
import subprocess
import sys
import tempfile

SEPARATOR = '","'
CHARSETS = ["utf-8", "latin1", "cp1252", "cp850", "cp437"]
TEXT = "AaZz09 \t.,;:\\\"'-/+()@<>äöüßÄÖÜéè€"
WIDE = "山田太郎한국어ひらがなカタカナ\u3000\u00a0\u0085"


def text(rng, low, high, charset):
    chars = TEXT + (WIDE if charset == "utf-8" else "")
    if charset in ("cp850", "cp437"):
        chars = chars.replace("€", "")
    value = "".join(rng.choice(chars) for _ in range(rng.randint(low, high)))
    return value.replace(SEPARATOR, ",")


def export(rng, charset):
    """An export's bytes: header lines, contacts with fields of every kind
    and notes over continuation lines, and now and then a long line, a stray
    byte or a line end of another kind."""
    lines = [rng.choice(["X header", "", "D note before the first contact"])]
    # Now and then an export with fewer fields than the options name.
    width = rng.choice([15] * 9 + [6])
    for i in range(rng.randint(1, 30)):
        fields = [str(rng.choice([i, i, 7]))]
        for _ in range(width if rng.random() < 0.99 else 6):
            fields.append(rng.choice([
                text(rng, 0, 12, charset), "", "+49 171/" + str(rng.randint(100, 99999)),
                "anna@example.com, Bernd <b@example.com>; c@x.org", "1980-04-23", "--1224", "19751301",
                "Meyer, Anna", "山田 太郎" if charset == "utf-8" else "Dr. Anna Meyer", " \t ",
                text(rng, 60, 200, charset)]))
        note = [text(rng, 0, 40, charset) for _ in range(rng.randint(0, 4))]
        if rng.random() < 0.3:
            note.insert(0, 'he said "yes"')
        if rng.random() < 0.05:
            note.append(text(rng, 1100, 3000, charset))
        # Now and then a contact with nothing to make an FN of, or the same
        # line as one before, whose UIDs repeat.
        if rng.random() < 0.1:
            fields = fields[:1] + [""] * (len(fields) - 1)
        data = 'D,"' + SEPARATOR.join(fields + [note[0] if note else ""])
        if rng.random() < 0.1 and any(line.startswith('D,"') for line in lines):
            data = rng.choice([line for line in lines if line.startswith('D,"')])
        lines.append(data)
        lines.extend(note[1:])
        if rng.random() < 0.8:
            lines[-1] += '"'
        lines.extend(rng.choice([[], [], [""], [" \t", ""]]))
    end = rng.choice(["\r\n", "\r\n", "\n"])
    data = (end.join(lines) + end).encode(charset, errors="replace")
    if rng.random() < 0.05:
        at = rng.randrange(len(data))
        data = data[:at] + bytes([rng.choice([0x80, 0xC3, 0xFF, 0x0D, 0x1A])]) + data[at:]
    return data


def arguments(rng):
    """A command line of a random choice of the options."""
    def field():
        return str(rng.randint(1, 15))

    def types(kinds):
        return ":" + ",".join(rng.sample(kinds, rng.randint(1, 2))) if rng.random() < 0.5 else ""

    args = []
    if rng.random() < 0.8:
        args += ["--name", field()]
    for option in ["--family", "--given", "--additional", "--prefix", "--suffix"]:
        if rng.random() < 0.2:
            args += [option, field()]
    if "--name" not in args and "--family" not in args and "--given" not in args:
        args += ["--name", "2"]
    for _ in range(rng.randint(0, 6)):
        kind = rng.choice(["tel", "email", "adr", "org", "title", "role", "nickname", "url", "bday",
                           "categories"])
        if kind == "tel":
            args += ["--tel", field() + types(["cell", "home", "work", "fax", "pref", "voice"])]
        elif kind == "email":
            args += ["--email", field() + types(["home", "work", "pref"])]
        elif kind == "adr":
            fields = ",".join(rng.choice([field(), "0"]) for _ in range(rng.randint(1, 5)))
            args += ["--adr", rng.choice([fields, "last"]) + types(["home", "work", "pref"])]
        elif kind in ("org", "title", "role", "nickname", "url", "bday") and "--" + kind in args:
            continue
        else:
            args += ["--" + kind, field()]
    # The note anywhere among the properties, now and then twice.
    for _ in range(rng.choice([0, 0, 1, 1, 1, 2])):
        at = rng.choice([i for i in range(len(args) + 1) if i == len(args) or args[i].startswith("--")])
        args[at:at] = ["--note", rng.choice(["last", "last", field()])]
    if rng.random() < 0.3:
        args += ["--uid", field()]
    if rng.random() < 0.5:
        args += ["--vcard", "4.0"]
    return args


def run(program, args):
    done = subprocess.run([program] + args, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def without_uids(result):
    status, stdout, stderr = result
    stdout = b"".join(line for line in stdout.splitlines(keepends=True) if not line.startswith(b"UID:"))
    if status != 0 or b"BEGIN:VCARD" not in stdout:
        return 1, b"", b""
    stderr = b"".join(line for line in stderr.splitlines(keepends=True) if b"ends at a Ctrl-Z" not in line)
    return status, stdout, stderr


def main():
    arguments_given = sys.argv[1:]
    except_uids = arguments_given[:1] == ["--except-uids"]
    if except_uids:
        arguments_given = arguments_given[1:]
    if len(arguments_given) not in (2, 3):
        sys.exit(__doc__)
    previous, current = arguments_given[0], arguments_given[1]
    rounds = int(arguments_given[2]) if len(arguments_given) == 3 else 400
    rng = random.Random(2002)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "export.cdf")
        for round_number in range(rounds):
            charset = rng.choice(CHARSETS)
            with open(path, "wb") as out:
                out.write(export(rng, charset))
            args = arguments(rng) + (["--charset", charset] if charset != "utf-8" or rng.random() < 0.3 else [])
            args += [path]
            want, got = run(previous, args), run(current, args)
            if except_uids:
                want, got = without_uids(want), without_uids(got)
            if want != got:
                kept = os.path.join(tempfile.gettempdir(), "vcard_differential.cdf")
                with open(path, "rb") as source, open(kept, "wb") as copy:
                    copy.write(source.read())
                sys.exit(f"round {round_number}: vcardroll {' '.join(args[:-1])} {kept} differs:\n"
                         f"previous: status {want[0]}, {want[2]!r}\n{want[1][:2000]!r}\n"
                         f"this one: status {got[0]}, {got[2]!r}\n{got[1][:2000]!r}")
    print(f"{rounds} exports: the same cards, messages and status")


if __name__ == "__main__":
    main()
