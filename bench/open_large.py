#!/usr/bin/env python3
"""Open a large file in each editor, side by side, and report what it cost.

For every editor: the wall time from start until the first screen shows the
file's first line, the peak resident memory (VmHWM) while the file is open,
and the bytes the editor sent to the terminal for that first screen.

    bench/open_large.py [--mb 100] [--editor PATH]...

The default editors are build/norvik and, when installed, vim (as a peer).
Nothing here is run by the tests: numbers depend on the machine.
"""
import argparse
import os
import pty
import random
import select
import shutil
import signal
import sys
import tempfile
import time

QUIT = {"norvik": b"\x18\x03", "vim": b"\x1b:q!\r", "vi": b"\x1b:q!\r"}


def make_file(path, megabytes):
    rnd = random.Random(42)
    words = [b"alpha", b"beta", b"gamma", b"delta", b"epsilon", b"zeta", b"eta", b"theta"]
    target = megabytes * 1024 * 1024
    with open(path, "wb") as f:
        f.write(b"FIRST-LINE-MARKER\n")
        size = 18
        chunk = []
        while size < target:
            line = b" ".join(rnd.choice(words) for _ in range(rnd.randint(1, 16))) + b"\n"
            chunk.append(line)
            size += len(line)
            if len(chunk) >= 4096:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))


def vmhwm(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def run(editor, path, timeout=120):
    name = os.path.basename(editor)
    env = dict(os.environ, TERM="xterm", LINES="24", COLUMNS="80")
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(editor, [editor, path], env)
    out = b""
    shown = None
    deadline = start + timeout
    while time.monotonic() < deadline:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            out += data
            if shown is None and b"FIRST-LINE-MARKER" in out:
                shown = time.monotonic() - start
        elif shown is not None:
            break  # the screen is complete and quiet
    memory = vmhwm(pid)
    os.write(fd, QUIT.get(name, b"\x18\x03"))
    try:
        end = time.monotonic() + 10
        while time.monotonic() < end:
            done, _ = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            select.select([fd], [], [], 0.05)
            try:
                os.read(fd, 65536)
            except OSError:
                pass
        else:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    finally:
        os.close(fd)
    return shown, memory, len(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mb", type=int, default=100)
    ap.add_argument("--editor", action="append")
    args = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    editors = args.editor or [os.path.join(root, "build", "norvik")] + [
        p for p in (shutil.which("vim"),) if p]
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "large.txt")
        make_file(path, args.mb)
        print(f"file: {os.path.getsize(path) / 1e6:.1f} MB")
        print(f"{'editor':<12}{'first screen s':>16}{'VmHWM MB':>12}{'bytes sent':>12}")
        for e in editors:
            shown, mem, sent = run(e, path)
            t = f"{shown:.3f}" if shown is not None else "timeout"
            print(f"{os.path.basename(e):<12}{t:>16}{mem / 1024:>12.1f}{sent:>12}")


if __name__ == "__main__":
    sys.exit(main())
