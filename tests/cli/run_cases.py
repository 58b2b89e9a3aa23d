#!/usr/bin/env python3
r"""Runs a program over a table of end-to-end cases and compares its standard
output, standard error and exit status byte for byte.

Usage: run_cases.py [--wrapper CMD] [--requires CHECK] [--keep-user] [--update] PROGRAM CASES...

CMD runs the program, such as an emulator; CHECK is a command run first,
whose exit status 77 (with its message) skips the whole table, as for a
kernel that the machine can't run; --keep-user never runs a case as
another user (see `unreadable` below); --update writes what each failing
case now gives into its table (its stdout, stderr and status), for review
with git diff. tests/cli/README.md tells the same in short.

A cases file holds cases one after the other:

    === what the case shows
    args: in.cdf 2 3 0 0 ''
    input:
    D"1","Anna"\r\n
    stdout:
    ...
    stderr:
    ...
    status: 0

A line is a key line when it is the name of a block below and a colon (a
block starts), or the name of a key below, a colon, a blank and a value.
Every key line ends the block before it; a key given twice in a case is an
error, and so is a line outside blocks that looks like one of another word.
Every other line in a block is data, its line break left out, such as
"vcardroll: in.cdf: ..." (a mistyped key there is data too, which then
fails the case): bytes are written with the escapes \r \n \t \a \0 \\ \{ \}
and \xHH, {N*TEXT} stands for TEXT repeated N times, {version} for the
build's version (--build-version, else the one that the program's build
wrote into core/version.h beside its folder), and a data line that
would read as a key line escapes its first byte (\x73tatus: 0). Outside
blocks, empty lines and lines that begin with # are passed over; any other
line is an error.

Blocks (a missing one is empty):
  input              written to in.cdf in the case's folder
  stdout, stderr     the exact bytes expected
  stdout-on-windows, stderr-on-windows
                     expected instead of stdout or stderr from a Windows
                     program (.exe)

Keys:
  args: WORDS        the arguments, split like a shell would (quotes, no
                     backslash escapes), each word then decoded as block
                     data is: \n, \r, \xHH and the others put any byte in
  status: N          the exit status expected (default 0)
  stdout-to: PATH    standard output appended to PATH (such as /dev/full, or
                     in.cdf itself; a relative PATH is in the case's folder)
  stderr-to: PATH    standard error appended to PATH, as stdout-to
  closed: STREAMS    the streams named (stdin, stdout, stderr, split by
                     blanks) closed when the program starts
  fifo: NAME         the input fed through a FIFO of that name
  stdin: pipe        the input fed through a pipe on standard input, not in.cdf
  stdin: file        in.cdf also opened as standard input
  env: NAME=VALUE    an environment variable set for the run
  input-from: FILE   the input taken from FILE beside the cases file
  input-as: NAME     the input file named NAME (in the cases file's bytes)
  unreadable: yes    the read permission taken from the input file; as root
                     the case runs as the user nobody, or is skipped
  line-ends: platform  every line feed of stdout and stderr expected as CR LF
                     from a Windows program
  not-on-windows: WHY  the case skipped for a Windows program
  only-on-windows: WHY the case skipped for any other program
  output: NAME       the file that the program writes (-o NAME), in the
                     case's folder, checked after the run
  output-mode: OCTAL the output file's permission bits before the run, and
                     the ones expected after it
  output-link: NAME  the output file made as a symbolic link to NAME, whose
                     content is then checked; the link must stay a link
  umask: OCTAL       the umask the program runs with

  folder: NAME       a folder that the program writes files into (such as
                     vcardroll --each NAME), in the case's folder, checked
                     after the run

Blocks of the output folder (with folder:), each file as a line
"--- FILENAME" and its bytes; "--- NAME/" is a folder in it:
  folder-before      the files the folder holds before the run; without
                     it, there is no folder
  folder-after       the files it must hold after the run, and no others;
                     without it, the folder must be as it was before

Blocks of the output file (with output:):
  output-before      what the file holds before the run; without it, there
                     is no file
  output-after       what it must hold after the run; without it, the file
                     must be as it was before, or still absent

Every case also checks that in.cdf is unchanged after the run, and that no
file was left in the case's folder that wasn't there before, such as a
temporary file.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading

BLOCKS = ("input", "stdout", "stderr", "stdout-on-windows", "stderr-on-windows", "output-before", "output-after",
          "folder-before", "folder-after")
KEYS = ("args", "status", "stdout-to", "stderr-to", "closed", "fifo", "stdin", "env", "input-from",
        "unreadable", "line-ends", "not-on-windows", "only-on-windows", "input-as", "output", "output-mode", "output-link", "umask",
        "folder")
STREAMS = {"stdin": 0, "stdout": 1, "stderr": 2}
NOBODY = 65534
ESCAPES = {"r": b"\r", "n": b"\n", "t": b"\t", "a": b"\a", "0": b"\0", "\\": b"\\", "{": b"{", "}": b"}"}


# The build's version, which {version} stands for; set by main().
build_version = None


def version_of_build(program):
    """The version that the build of `program` (BUILD/TOOL/TOOL) wrote into BUILD/core/version.h."""
    header = os.path.join(os.path.dirname(os.path.dirname(program)), "core", "version.h")
    if os.path.exists(header):
        m = re.search(r'#define CDF_BUILD_VERSION "([^"]*)"', open(header, encoding="utf-8").read())
        if m:
            return m.group(1)
    return None


def closing_brace(text, start):
    depth = 0
    i = start
    while i < len(text):
        if text[i] == "\\":
            i += 2
            continue
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return i
        i += 1
    return -1


def decode(text, where):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            nxt = text[i + 1 : i + 2]
            if nxt == "x":
                out += bytes([int(text[i + 2 : i + 4], 16)])
                i += 4
                continue
            if nxt not in ESCAPES:
                raise ValueError(f"{where}: unknown escape \\{nxt}")
            out += ESCAPES[nxt]
            i += 2
            continue
        if text.startswith("{version}", i):
            if build_version is None:
                raise ValueError(f"{where}: {{version}} with no build version (--build-version)")
            out += build_version.encode("ascii")
            i += len("{version}")
            continue
        if c == "{":
            m = re.match(r"\{(\d+)\*", text[i:])
            end = closing_brace(text, i)
            if not m or end < 0:
                raise ValueError(f"{where}: bad repeat")
            out += decode(text[i + m.end() : end], where) * int(m.group(1))
            i = end + 1
            continue
        out += c.encode("latin-1")
        i += 1
    return bytes(out)


def split_args(text, where):
    """The words of an args: value, split like a shell would but with no
    backslash escapes of its own: each word is then decoded as block data
    is, so that \\n, \\r and \\xHH put any byte into an argument."""
    lexer = shlex.shlex(text, posix=True)
    lexer.whitespace_split = True
    lexer.escape = ""
    return [decode(word, where) for word in lexer]


KEY_LINE = re.compile(r"([a-z][a-z-]*):(?: (.*))?$")


def known_key_line(line):
    """The match of a line that is a key line: a block's name and a colon,
    or a key's, a blank and its value; None for any other line."""
    match = KEY_LINE.match(line)
    if match is None:
        return None
    word, value = match.groups()
    return match if (word in BLOCKS if value is None else word in KEYS) else None


def parse(path):
    cases = []
    case = None
    block = None
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            where = f"{path}:{number}"
            if line.startswith("=== "):
                case = {"name": line[4:], "where": where, "status": "0", "given": set()}
                for b in BLOCKS:
                    case[b] = []
                cases.append(case)
                block = None
                continue
            key_line = known_key_line(line)
            if key_line is None and block is None and KEY_LINE.match(line):
                raise ValueError(f"{where}: unknown key or block {KEY_LINE.match(line).group(1)!r}")
            if key_line:
                word, value = key_line.groups()
                if case is None:
                    raise ValueError(f"{where}: {word} before the first case")
                if word in case["given"]:
                    raise ValueError(f"{where}: {word} given twice in the case")
                case["given"].add(word)
                if value is None and word in BLOCKS:
                    block = word
                elif value is not None and word in KEYS:
                    case[word] = value
                    block = None
                else:
                    raise ValueError(f"{where}: unknown key or block {word!r}")
                continue
            if block is not None:
                if line != line.rstrip():
                    raise ValueError(f"{where}: trailing white space; write it as \\x20")
                case[block].append(line)
                continue
            if line.strip() and not line.startswith("#"):
                raise ValueError(f"{where}: line outside a block")
    for case in cases:
        given = {b: bool(case[b]) for b in BLOCKS}
        for b in BLOCKS:
            case[b] = decode("".join(case[b]), case["where"])
        for stream in ("stdout", "stderr"):
            if not given[f"{stream}-on-windows"]:
                case[f"{stream}-on-windows"] = case[stream]
        if "input-from" in case:
            with open(os.path.join(os.path.dirname(path), case["input-from"]), "rb") as f:
                case["input"] = f.read()
    return cases


def encode_line(data):
    """One line of block data for `data`, which holds no line feed but at
    its end: the escapes of decode(), bytes above 127 as they stand."""
    out = []
    for i, byte in enumerate(data):
        c = chr(byte)
        escape = {"\r": "\\r", "\n": "\\n", "\t": "\\t", "\a": "\\a", "\0": "\\0", "\\": "\\\\",
                  "{": "\\{", "}": "\\}"}.get(c)
        if escape:
            out.append(escape)
        elif byte < 0x20 or byte == 0x7F or (c == " " and i == len(data) - 1):
            out.append(f"\\x{byte:02x}")
        else:
            out.append(c)
    line = "".join(out)
    if known_key_line(line) or line.startswith("=== "):
        line = f"\\x{ord(line[0]):02x}" + line[1:]
    return line


def block_lines(data, old_lines, where):
    """The lines of a block that holds `data`: the old lines where they
    still stand for the bytes in their place, so that a diff shows only
    what changed, and new lines for the rest."""
    old = [decode(line, where) for line in old_lines]
    lines = []
    pos = next_old = 0
    while pos < len(data):
        # The next old line that stands here, of the few ahead.
        ahead = [j for j in range(next_old, min(next_old + 50, len(old)))
                 if old[j] and data.startswith(old[j], pos)]
        if ahead:
            lines.append(old_lines[ahead[0]])
            pos += len(old[ahead[0]])
            next_old = ahead[0] + 1
            continue
        end = data.find(b"\n", pos)
        end = len(data) if end < 0 else end + 1
        lines.append(encode_line(data[pos:end]))
        pos = end
    return lines


def update(path, results):
    """Writes `results`, {case line: (stdout, stderr, status)}, into the
    cases file at path: each case's blocks and status replaced."""
    with open(path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        where = f"{path}:{i + 1}"
        if not (line.startswith("=== ") and where in results):
            out.append(line)
            i += 1
            continue
        # The case's lines up to the next case, its blocks found by their key lines.
        end = i + 1
        while end < len(lines) and not lines[end].startswith("=== "):
            end += 1
        body = lines[i:end]
        while body and (not body[-1].strip() or body[-1].startswith("#")):
            end -= 1
            body.pop()
        stdout, stderr, status = results[where]
        sections = [["", None, []]]
        for line in body[1:]:
            key_line = known_key_line(line)
            if key_line:
                sections.append([key_line.group(1), line, []])
            else:
                sections[-1][2].append(line)
        wanted = {"stdout": stdout, "stderr": stderr}
        for section in sections:
            if section[0] in wanted:
                section[2] = block_lines(wanted.pop(section[0]), section[2], where)
            elif section[0] == "status":
                section[1] = f"status: {status}"
        # New blocks go before the status, which ends a case.
        at = next((k for k, section in enumerate(sections) if section[0] == "status"), len(sections))
        for name, data in wanted.items():
            if data:
                sections.insert(at, [name, f"{name}:", block_lines(data, [], where)])
                at += 1
        if status != 0 and at == len(sections):
            sections.append(["status", f"status: {status}", []])
        out.append(body[0])
        for section in sections:
            if section[0] in ("stdout", "stderr") and not section[2]:
                continue
            if section[1] is not None:
                out.append(section[1])
            out.extend(section[2])
        i = end
    with open(path, "w", encoding="latin-1") as f:
        f.write("\n".join(out))


def open_to_others(path):
    """Whether any user may run the program at path: every folder on the way
    searchable and the file executable by others."""
    path = os.path.realpath(path)
    if not os.stat(path).st_mode & 0o001:
        return False
    while path != os.path.dirname(path):
        path = os.path.dirname(path)
        if not os.stat(path).st_mode & 0o001:
            return False
    return True


def skipped(case, program, wrapper, keep_user):
    """Why a case can't run here, or None."""
    if case.get("not-on-windows") and program.endswith(".exe"):
        return case["not-on-windows"]
    if case.get("only-on-windows") and not program.endswith(".exe"):
        return case["only-on-windows"]
    if case.get("unreadable") and os.geteuid() == 0:
        if keep_user:
            return "as root, an unreadable input needs another user, and --keep-user is given"
        runner = shutil.which(wrapper[0]) if wrapper else program
        if not open_to_others(runner):
            return "as root, an unreadable input needs the program open to other users"
    return None


def prepare_output(case, folder):
    """Makes the output file as the case has it before the run; gives the
    path whose content is checked."""
    path = os.path.join(folder, case["output"])
    content = path
    if "output-link" in case:
        os.symlink(case["output-link"], path)
        content = os.path.join(folder, case["output-link"])
    if "output-before" in case["given"]:
        with open(content, "wb") as f:
            f.write(case["output-before"])
        if "output-mode" in case:
            os.chmod(content, int(case["output-mode"], 8))
    return content


def output_problems(case, folder, content):
    """What is wrong with the output file after the run."""
    path = os.path.join(folder, case["output"])
    given = case["given"]
    wanted = case["output-after"] if "output-after" in given else (
        case["output-before"] if "output-before" in given else None)
    problems = []
    if not os.path.exists(content):
        got = None
    else:
        with open(content, "rb") as f:
            got = f.read()
    if got != wanted:
        problems.append(f"the output file:\n    want {wanted!r}\n    got  {got!r}")
    if got is not None and "output-mode" in case and os.stat(content).st_mode & 0o7777 != int(case["output-mode"], 8):
        problems.append(f"the output file's mode is {os.stat(content).st_mode & 0o7777:o}, not {case['output-mode']}")
    if "output-link" in case and not os.path.islink(path):
        problems.append("the output file is no longer a symbolic link")
    return problems


def folder_files(data):
    """The files of a folder block: {name: bytes}; a name that ends with a
    slash is a folder, which holds nothing."""
    files = {}
    for piece in re.split(b"(?m)^--- ", data)[1:]:
        name, _, content = piece.partition(b"\n")
        files[name.decode("latin-1")] = content
    return files


def folder_problems(case, folder):
    """What is wrong with the output folder after the run."""
    path = os.path.join(folder, case["folder"])
    given = case["given"]
    wanted = case["folder-after"] if "folder-after" in given else (
        case["folder-before"] if "folder-before" in given else None)
    wanted = None if wanted is None else folder_files(wanted)
    got = None
    if os.path.isdir(path):
        got = {}
        for name in os.listdir(path):
            if os.path.isdir(os.path.join(path, name)):
                got[name + "/"] = b""
                continue
            with open(os.path.join(path, name), "rb") as f:
                got[name] = f.read()
    return [] if got == wanted else [f"the output folder:\n    want {wanted!r}\n    got  {got!r}"]


def run(case, program, wrapper):
    """Runs a case; gives its stdout, stderr and status, and what is wrong
    with the files it leaves."""
    with tempfile.TemporaryDirectory() as folder:
        fifo = case.get("fifo")
        feeder = None
        # The case file is read as Latin-1, so its bytes come back unchanged.
        path = os.path.join(folder.encode(), case.get("input-as", "in.cdf").encode("latin-1"))
        stdin = subprocess.DEVNULL
        piped = None
        if fifo:
            os.mkfifo(os.path.join(folder, fifo))

            def feed():
                # The input goes through once, as through a pipe.
                try:
                    with open(os.path.join(folder, fifo), "wb") as f:
                        f.write(case["input"])
                except BrokenPipeError:
                    pass

            feeder = threading.Thread(target=feed, daemon=True)
            feeder.start()
        elif case.get("stdin") == "pipe":
            piped = case["input"]
        else:
            with open(path, "wb") as f:
                f.write(case["input"])
            if case.get("unreadable"):
                os.chmod(path, 0)
            if case.get("stdin") == "file":
                stdin = open(path, "rb")
        args = split_args(case.get("args", ""), case["where"])
        stdout_to = case.get("stdout-to")
        out = open(os.path.join(folder, stdout_to), "ab") if stdout_to else subprocess.PIPE
        stderr_to = case.get("stderr-to")
        err = open(os.path.join(folder, stderr_to), "ab") if stderr_to else subprocess.PIPE
        content = prepare_output(case, folder) if "output" in case else None
        if "folder-before" in case["given"]:
            os.mkdir(os.path.join(folder, case["folder"]))
            for name, data in folder_files(case["folder-before"]).items():
                if name.endswith("/"):
                    os.mkdir(os.path.join(folder, case["folder"], name))
                    continue
                with open(os.path.join(folder, case["folder"], name), "wb") as f:
                    f.write(data)
        before = set(os.listdir(folder))
        closed = [STREAMS[name] for name in case.get("closed", "").split()]
        env = dict(os.environ)
        if "env" in case:
            name, _, value = case["env"].partition("=")
            env[name] = value
        # Permissions don't hold for root, so an unreadable input is opened as nobody.
        user = {}
        if case.get("unreadable") and os.geteuid() == 0:
            os.chmod(folder, 0o755)
            user = {"user": NOBODY, "group": NOBODY, "extra_groups": []}
        try:
            umask = int(case["umask"], 8) if "umask" in case else None

            def prepare():
                for fd in closed:
                    os.close(fd)
                if umask is not None:
                    os.umask(umask)

            done = subprocess.run(wrapper + [program] + args, cwd=folder, input=piped,
                                  stdin=stdin if piped is None else None, stdout=out, stderr=err,
                                  env=env, timeout=60, preexec_fn=prepare if closed or umask is not None else None,
                                  **user)
        finally:
            if stdout_to:
                out.close()
            if stderr_to:
                err.close()
            if stdin is not subprocess.DEVNULL:
                stdin.close()
        if feeder:
            feeder.join(5)
        problems = []
        if os.path.exists(path) and not case.get("unreadable"):
            with open(path, "rb") as f:
                if f.read() != case["input"]:
                    problems.append("the input file was changed")
        if content is not None:
            problems += output_problems(case, folder, content)
        if "folder" in case:
            problems += folder_problems(case, folder)
        left = set(os.listdir(folder)) - before - ({case["output"]} if "output" in case else set()) - (
            {case["folder"]} if "folder" in case else set())
        if left:
            problems.append(f"files left behind: {sorted(left)}")
        return (done.stdout or b"", done.stderr or b"", done.returncode), problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wrapper", default="", help="command that runs the program, such as an emulator")
    parser.add_argument("--requires", default="", help="command whose exit status 77 skips the table")
    parser.add_argument("--keep-user", action="store_true",
                        help="never run a case as another user (for wrappers with a per-user setup)")
    parser.add_argument("--update", action="store_true",
                        help="write what each failing case gives into its table, for review")
    parser.add_argument("--build-version", help="what {version} stands for, if not the program's build's")
    parser.add_argument("program")
    parser.add_argument("cases", nargs="+")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    global build_version
    build_version = options.build_version or version_of_build(program)
    wrapper = shlex.split(options.wrapper)
    if wrapper and os.path.exists(wrapper[0]):
        wrapper[0] = os.path.abspath(wrapper[0])

    if options.requires:
        check = subprocess.run(shlex.split(options.requires))
        if check.returncode == 77:
            return 77
        if check.returncode != 0:
            print(f"the check {options.requires!r} failed with status {check.returncode}")
            return 1

    passed = failed = skips = 0
    for path in options.cases:
        results = {}
        for case in parse(path):
            why = skipped(case, program, wrapper, options.keep_user)
            if why:
                skips += 1
                print(f"SKIP {case['where']}: {case['name']}: {why}")
                continue
            try:
                got, problems = run(case, program, wrapper)
            except subprocess.TimeoutExpired as expired:
                failed += 1
                print(f"FAIL {case['where']}: {case['name']}\n  timed out after {expired.timeout} s")
                continue
            windows = program.endswith(".exe")
            suffix = "-on-windows" if windows else ""
            want = (case["stdout" + suffix], case["stderr" + suffix], int(case["status"]))
            if case.get("line-ends") == "platform" and windows:
                want = (want[0].replace(b"\n", b"\r\n"), want[1].replace(b"\n", b"\r\n"), want[2])
            if got == want and not problems:
                passed += 1
                continue
            failed += 1
            print(f"FAIL {case['where']}: {case['name']}")
            if options.update and not windows and "output-after" not in case["given"]:
                results[case["where"]] = got
            for problem in problems:
                print(f"  {problem}")
            for label, g, w in zip(("stdout", "stderr", "status"), got, want):
                if g != w:
                    print(f"  {label}:\n    want {w!r}\n    got  {g!r}")
        if results:
            update(path, results)
            print(f"{len(results)} cases of {path} updated")
    print(f"{passed} passed, {failed} failed" + (f", {skips} skipped" if skips else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
