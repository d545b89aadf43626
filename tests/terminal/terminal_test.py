#!/usr/bin/env python3
"""The tool in a real terminal: an 80 by 25 tmux pane, one tmux server per test.

Usage: terminal_test.py <kestrivo binary> <test name>
       terminal_test.py --list     (the test names, one a line; ctest registers these)

A case exits 0 when it passes, 1 when it fails and 77 when it does not apply to the build
(a case about the clock itself, on a sanitized build: KESTRIVO_SANITIZED=1).

Most tests run the tool under a small sh wrapper that first fills the screen, then runs
the tool, then records its exit status and the terminal's modes, reads one typed line
(so the screen stays as the tool left it until we type) and finally starts an
interactive bash with the prompt "$ ". Each test then checks that typed text echoes and
that `seq 40` scrolls the whole screen, as after any run the shell expects.
"""

import fcntl
import itertools
import os
import re
import resource
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80
# A run given this time of day rolls the same gems every time: the cases that compare a
# screen with a redirected report give both runs the same --seed.
SEED = "12:34:56.78"
# Holds the clock at a given time for the command that follows it. Only the cases about
# the clock itself use it; a sanitized build cannot run under libfaketime (the two
# deadlock at start), so there those cases are skipped.
FROZEN_CLOCK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                            "frozen-clock")
SANITIZED = os.environ.get("KESTRIVO_SANITIZED") == "1"
SKIPPED = 77  # the exit status of a case that does not apply to this build
WAIT = 15.0  # seconds; only an upper bound, every wait polls
COMMAND_TIMEOUT = 30.0  # seconds for one tmux command or one redirected run
# ctest ends a case after 120 s with SIGKILL, which leaves its tmux servers running: the
# case gives up before that and cleans up after itself.
CASE_DEADLINE = 100
PROMPT = "Hit any key to return to system"
REPORT_LOCATION = r"[0-9A-F]{4}:[0-9A-F]{4}"
# The tool's environment is built from nothing (env -i), but a sanitized build still
# takes its runtime's options from the test's environment.
PASSED_ON = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "KESTRIVO_SANITIZED")

SET_NONBLOCKING = ("import fcntl, os; fcntl.fcntl(0, fcntl.F_SETFL, "
                   "fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)")
CLEAR_NONBLOCKING = ("import fcntl, os; flags = fcntl.fcntl(0, fcntl.F_GETFL); "
                     "print('nonblocking' if flags & os.O_NONBLOCK else 'blocking'); "
                     "fcntl.fcntl(0, fcntl.F_SETFL, flags & ~os.O_NONBLOCK)")

WRAPPER = r"""
trap : INT QUIT TERM HUP
ulimit -c 0
seq 5
[ -n "$NONBLOCK" ] && python3 -c "$SET_NONBLOCKING"
run() { if [ -n "$OUT" ]; then "$@" >"$OUT"; else "$@"; fi; }
case "$IN" in
  "") run "$@" ;;
  closed) run "$@" <&- ;;
  *) run "$@" <"$IN" ;;
esac
echo $? >"$DIR/status.tmp"
[ -n "$NONBLOCK" ] && python3 -c "$CLEAR_NONBLOCKING" >"$DIR/flags"
stty -a >"$DIR/stty"
mv "$DIR/status.tmp" "$DIR/status"
read -r typed
echo "$typed" >"$DIR/typed.tmp"
mv "$DIR/typed.tmp" "$DIR/typed"
exec env -i TERM=xterm PS1='$ ' /bin/bash --norc --noprofile
"""


class Failure(Exception):
    pass


class Skipped(Exception):
    """The case cannot run on this build; the reason is the message."""


def seeded(*arguments):
    """The tool's arguments for a run whose gems are known beforehand."""
    return ["--seed", SEED] + list(arguments)


def passed_on():
    return {name: os.environ[name] for name in PASSED_ON if name in os.environ}


def passed_on_words():
    """`passed_on()` as NAME=value words for env(1) on a shell command line."""
    return " ".join("%s=%s" % (name, shlex.quote(value)) for name, value in passed_on().items())


# The folder of this run of a case: every pane's socket and every scratch folder is in it,
# so that two runs of the suite at once share nothing, and main removes it at the end.
_run_folder = []


def run_folder():
    if not _run_folder:
        _run_folder.append(tempfile.mkdtemp(prefix="kestrivo-terminal-"))
    return _run_folder[0]


def scratch_folder():
    return tempfile.mkdtemp(dir=run_folder())


def check(condition, message):
    if not condition:
        raise Failure(message)


class Pane:
    """One tmux server on its own socket, with one 80 by 25 pane."""

    serial = itertools.count()
    unclosed = set()  # main closes what a case left open

    def __init__(self, name, command, size=(ROWS, COLUMNS)):
        # A fresh socket for every pane: a server told to end may still be going away
        # when the next pane of the same case starts.
        self.socket = os.path.join(run_folder(), "tmux-%d-%s" % (next(Pane.serial), name))
        self.height, self.width = size
        self.server = None
        Pane.unclosed.add(self)
        try:
            self.run("-f", "/dev/null", "new-session", "-d", "-x", str(self.width),
                     "-y", str(self.height), command)
            self.server = Process(int(self.run("display", "-p", "#{pid}")))
            self.run("set-option", "-g", "status", "off")
        except BaseException:
            self.close()
            raise

    def run(self, *arguments):
        # Run from inside another tmux, the tests still start servers of their own.
        environment = {k: v for k, v in os.environ.items() if k != "TMUX"}
        return subprocess.run(["tmux", "-S", self.socket] + list(arguments), check=True,
                              capture_output=True, text=True, env=environment,
                              timeout=COMMAND_TIMEOUT).stdout

    def close(self):
        """Ends the server and everything started under it, whatever state it is in."""
        if self not in Pane.unclosed:
            return
        processes = [self.server] + self.server.descendants() if self.server else []
        try:
            subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True,
                           timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            pass
        # The end of the server hangs up the pane; what outlives that a while is killed.
        if not all_ended(processes, 5.0):
            for process in processes:
                process.kill()
            all_ended(processes, 5.0)
        try:
            os.unlink(self.socket)
        except OSError:
            pass
        Pane.unclosed.discard(self)

    def keys(self, text):
        self.run("send-keys", "-l", text)

    def key(self, name):
        self.run("send-keys", name)

    def resize(self, rows, columns=None):
        columns = columns or self.width
        self.run("resize-window", "-y", str(rows), "-x", str(columns))
        self.height, self.width = rows, columns
        wait_until("the window to take %d rows and %d columns" % (rows, columns),
                   lambda: self.run("display", "-p", "#{pane_height} #{pane_width}").strip() ==
                   "%d %d" % (rows, columns))

    def paste(self, text):
        """`text` arrives as from a paste in the terminal: at once, not key by key."""
        with tempfile.NamedTemporaryFile("w", suffix=".paste", dir=run_folder()) as f:
            f.write(text)
            f.flush()
            self.run("load-buffer", "-b", "paste", f.name)
        self.run("paste-buffer", "-d", "-b", "paste")

    def rows(self):
        lines = self.run("capture-pane", "-p").split("\n")
        lines = [line.rstrip() for line in lines[:self.height]]
        return lines + [""] * (self.height - len(lines))

    def cursor(self):
        x, y = self.run("display", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def shell_pid(self):
        return int(self.run("display", "-p", "#{pane_pid}").strip())

    def show(self):
        return "\n".join("%2d|%s" % (i + 1, row) for i, row in enumerate(self.rows()))


def wait_until(what, predicate, pane=None):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise Failure("timed out waiting for %s\n%s" % (what, pane.show() if pane else ""))


def wait_for_value(what, produce, pane=None):
    """Polls `produce` until it gives something other than None, and returns that."""
    found = []
    wait_until(what, lambda: found.append(produce()) or found[-1] is not None, pane)
    return found[-1]


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def start_time(pid):
    """When the process started, in clock ticks since boot; None once it has ended."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return None if fields[0] == "Z" else fields[19]


class Process:
    """A process known by its pid and start time, so that a later process given the same
    pid is never taken for it."""

    def __init__(self, pid):
        self.pid, self.started = pid, start_time(pid)

    def running(self):
        return self.started is not None and start_time(self.pid) == self.started

    def descendants(self):
        found, queue = [], children(self.pid)
        while queue:
            process = Process(queue.pop())
            found.append(process)
            queue.extend(children(process.pid))
        return found

    def kill(self):
        if self.running():
            try:
                os.kill(self.pid, signal.SIGKILL)
            except OSError:
                pass


def all_ended(processes, seconds):
    """Waits up to `seconds` for every one of `processes` to end; False if some did not."""
    deadline = time.monotonic() + seconds
    while any(p.running() for p in processes):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def descendant_running(pane, binary):
    """The pid of the tool started under the pane, or None."""
    queue = [pane.shell_pid()]
    while queue:
        pid = queue.pop()
        try:
            if os.readlink("/proc/%d/exe" % pid) == binary:
                return pid
        except OSError:
            pass
        queue.extend(children(pid))
    return None


def waiting_for_key(pid):
    """True when the tool sleeps in read(2), past its pause before the key prompt."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            channel = f.read()
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    if state != "S" or "sleep" in channel or channel in ("", "0"):
        return False
    try:
        with open("/proc/%d/syscall" % pid) as f:
            number = f.read().split()[0]
        # read(2), or poll(2) or ppoll(2) waiting for input to read
        return os.uname().machine != "x86_64" or number in ("0", "7", "271")
    except (OSError, IndexError):
        return True


def in_system_call(pid, number):
    """True when the process sleeps in system call `number` (x86_64 numbering; elsewhere
    only the sleep is checked)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid) as f:
            call = f.read().split()[0]
    except (OSError, IndexError):
        return False
    return state == "S" and (os.uname().machine != "x86_64" or call == str(number))


def alive(pid):
    """True until the process has ended (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def stopped(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "T"
    except OSError:
        return False


def pausing(pid):
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return "sleep" in f.read()
    except OSError:
        return False


def pending_input(tty):
    """Bytes typed on the terminal that no one has read yet."""
    descriptor = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        count = fcntl.ioctl(descriptor, termios.FIONREAD, struct.pack("i", 0))
        return struct.unpack("i", count)[0]
    finally:
        os.close(descriptor)


class Run:
    """The tool under the wrapper in a fresh pane; `arguments` go to the tool."""

    def __init__(self, binary, name, arguments, redirect=False, size=(ROWS, COLUMNS),
                 term="xterm", stdin="", prefix=(), nonblocking=False, fifo=False, out=None):
        """`stdin` is a file for the tool's standard input, or "closed"; `out`, a file for
        its standard output (another terminal, say); `prefix` goes
        before the tool's command (setsid, say); `nonblocking` sets O_NONBLOCK on the
        terminal's descriptor for the tool, and records it afterwards in the file flags;
        with `fifo`, the redirected output is a named pipe that the test reads."""
        self.binary = binary
        self.dir = scratch_folder()
        if fifo:
            os.mkfifo(os.path.join(self.dir, "out"))
        script = os.path.join(self.dir, "wrapper.sh")
        with open(script, "w") as f:
            f.write(WRAPPER)
        command = list(prefix) + [binary] + arguments
        self.out = out or (os.path.join(self.dir, "out") if redirect else "")
        environment = "env -i TERM=%s PATH=/usr/bin:/bin %s DIR=%s OUT=%s IN=%s NONBLOCK=%s " \
            "SET_NONBLOCKING=%s CLEAR_NONBLOCKING=%s" % (
                shlex.quote(term), passed_on_words(), shlex.quote(self.dir),
                shlex.quote(self.out), shlex.quote(stdin), "1" if nonblocking else "",
                shlex.quote(SET_NONBLOCKING), shlex.quote(CLEAR_NONBLOCKING))
        self.pane = Pane(name, "%s /bin/sh %s %s" % (environment, shlex.quote(script),
                                                    " ".join(shlex.quote(c) for c in command)),
                         size=size)

    def file(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def tool_pid(self):
        return wait_for_value("the tool to start",
                              lambda: descendant_running(self.pane, self.binary), self.pane)

    def wait_for_end(self):
        wait_until("the tool to end", lambda: os.path.exists(os.path.join(self.dir, "status")),
                   self.pane)
        return int(self.file("status"))

    def check_modes_restored(self):
        modes = self.file("stty").replace(";", " ").split()
        check("echo" in modes and "icanon" in modes,
              "the terminal was left without echo or line input:\n" + self.file("stty"))

    def check_typed_text_echoes(self):
        x, y = self.pane.cursor()
        self.pane.keys("typed text")
        wait_until("typed text to echo",
                   lambda: self.pane.rows()[y][x:x + 10] == "typed text", self.pane)
        self.pane.key("Enter")
        wait_until("the shell", lambda: os.path.exists(os.path.join(self.dir, "typed")),
                   self.pane)
        check(self.file("typed") == "typed text\n",
              "the typed line was not read whole: %r" % self.file("typed"))

    def check_whole_screen_scrolls(self):
        wait_until("the shell prompt", lambda: self.pane.rows()[self.pane.cursor()[1]] == "$",
                   self.pane)
        self.pane.keys("seq 40\r")
        height = self.pane.height
        expected = [str(n) for n in range(42 - height, 41)] + ["$"]
        wait_until("seq 40 to scroll the whole screen",
                   lambda: self.pane.rows() == expected and
                   self.pane.cursor() == (2, height - 1), self.pane)

    def finish_like_a_shell_expects(self):
        self.check_modes_restored()
        self.check_typed_text_echoes()
        self.check_whole_screen_scrolls()

    def close(self):
        self.pane.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def redirected_output(binary, arguments, environment=None):
    """A run with standard output redirected and no controlling terminal."""
    return subprocess.run([binary] + arguments, stdout=subprocess.PIPE, check=True,
                          start_new_session=True, timeout=COMMAND_TIMEOUT,
                          env=dict(passed_on(), PATH="/usr/bin:/bin", TERM="xterm",
                                   **(environment or {}))).stdout


def frozen_clock_output(binary, arguments, moment, zone):
    """The redirected output of a run while the clock stands at `moment` in `zone`; only
    for a build without a sanitizer."""
    if SANITIZED:
        raise Skipped("a sanitized build does not run under libfaketime, which freezes the clock")
    return redirected_output(FROZEN_CLOCK, [moment, binary] + arguments, {"TZ": zone})


def shell_pane(name):
    """A pane with an interactive bash, its prompt "$ "."""
    return Pane(name, "env -i TERM=xterm PATH=/usr/bin:/bin %s PS1='$ ' "
                "/bin/bash --norc --noprofile" % passed_on_words())


def redirected_lines(binary, arguments):
    text = redirected_output(binary, arguments).decode("ascii")
    check(text.endswith("\r\n"), "redirected output does not end in CR LF")
    return text[:-2].split("\r\n")


def expect_screen(pane, rows, cursor):
    """`rows` are the expected rows from the top; all rows below them must be blank.
    The terminal may still be drawing the last bytes the tool wrote: it gets a while."""
    expected = rows + [""] * (pane.height - len(rows))
    deadline = time.monotonic() + 3.0
    while pane.rows() != expected or pane.cursor() != cursor:
        if time.monotonic() > deadline:
            raise Failure("screen or cursor differs; expected cursor %s, got %s\n"
                          "expected:\n%s\ngot:\n%s" % (cursor, pane.cursor(),
                                                       "\n".join(expected), pane.show()))
        time.sleep(0.05)


# --- the tests -------------------------------------------------------------------------

def test_report_of_three_gems(binary):
    lines = redirected_lines(binary, seeded("3"))
    check(len(lines) == 4, "a 3-gem report has four lines")
    run = Run(binary, "three", seeded("3"))
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, lines, (0, 4))
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def test_report_of_thirty_gems_scrolls_the_print_area(binary):
    lines = redirected_lines(binary, seeded("30"))
    check(len(lines) == 31, "a 30-gem report has 31 lines")
    run = Run(binary, "thirty", seeded("30"))
    try:
        check(run.wait_for_end() == 0, "exit status")
        # Rows 1 to 23 hold the last 23 lines; row 24 is blank with the cursor; row 25 blank.
        expect_screen(run.pane, lines[-23:], (0, 23))
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def test_report_of_twenty_two_gems_fills_the_print_area_without_scrolling(binary):
    lines = redirected_lines(binary, seeded("22"))
    check(len(lines) == 23, "a 22-gem report has 23 lines")
    run = Run(binary, "twenty-two", seeded("22"))
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, lines, (0, 23))
    finally:
        run.close()


def test_report_without_a_controlling_terminal(binary):
    """Standard output is still the terminal, so the screen is drawn all the same."""
    lines = redirected_lines(binary, seeded("3"))
    run = Run(binary, "setsid-report", seeded("3"), prefix=("setsid", "-w"))
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, lines, (0, 4))
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def screen_model(lines, rows, columns):
    """The rows and the visible cursor after writing `lines` on a cleared screen: text
    wraps before a character that would pass the last column, a line end moves down or
    scrolls rows 1 to rows - 1, and the bottom row stays blank."""
    grid = [[" "] * columns for _ in range(rows)]
    row, column = 0, 0

    def line_end():
        nonlocal row, column
        column = 0
        if row < rows - 2:
            row += 1
        else:
            del grid[0]
            grid.insert(rows - 2, [" "] * columns)

    for line in lines:
        for character in line:
            if column == columns:
                line_end()
            grid[row][column] = character
            column += 1
        line_end()
    return ["".join(cells).rstrip() for cells in grid], (min(column, columns - 1), row)


def test_narrow_terminal_wraps_and_scrolls_at_its_own_size(binary):
    lines = redirected_lines(binary, seeded("12"))
    check(any(len(line) > 24 for line in lines), "no line long enough to wrap")
    rows, cursor = screen_model(lines, 10, 24)
    run = Run(binary, "narrow", seeded("12"), size=(10, 24))
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, rows, cursor)
    finally:
        run.close()


def test_dumb_terminal_gets_plain_lines_without_a_clear(binary):
    lines = redirected_lines(binary, seeded("3"))
    run = Run(binary, "dumb", seeded("3"), term="dumb")
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, ["1", "2", "3", "4", "5"] + lines, (0, 9))
    finally:
        run.close()


def test_usage_text(binary):
    run = Run(binary, "usage", [])
    try:
        check(run.wait_for_end() == 0, "exit status")
        usage = redirected_lines(binary, [])
        check(len(usage) == 8 and usage[0] == "Usage:  KESTRIVO n", "the usage text")
        expect_screen(run.pane, usage, (0, 8))
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def test_json_writes_plain_lines_without_a_clear(binary):
    """No clear and no screen mode: the document follows what the screen held, in LF lines."""
    arguments = seeded("--json", "3")
    document = redirected_output(binary, arguments).decode("ascii")
    check(document.endswith("}\n") and "\r" not in document, "JSON lines end in LF alone")
    lines = document[:-1].split("\n")
    run = Run(binary, "json", arguments, size=(ROWS, 200))
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, ["1", "2", "3", "4", "5"] + lines, (0, 5 + len(lines)))
        run.check_modes_restored()
    finally:
        run.close()


def test_csv_writes_plain_lines_without_a_clear(binary):
    """Rows end in CR LF, on a terminal as anywhere, after what the screen held."""
    arguments = seeded("3", "--csv")
    rows = redirected_output(binary, arguments).decode("ascii")
    check(rows.startswith("name,category,") and rows.endswith("\r\n"), "CSV rows in CR LF")
    lines = rows[:-2].split("\r\n")
    run = Run(binary, "csv", arguments)
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, *plain_screen(lines))
        run.check_modes_restored()
    finally:
        run.close()


def test_csv_without_gems_writes_its_line_to_standard_error_and_ends(binary):
    """No clear, no key prompt: the usage text or the error report's line, status 1."""
    usage = redirected_lines(binary, [])
    cases = [(["--csv", "1E39"], [r"Overflow in module KESTRIVO at address " + REPORT_LOCATION]),
             (["0", "--csv", "-s"], [re.escape(line) for line in usage])]
    for number, (arguments, patterns) in enumerate(cases):
        run = Run(binary, "csv-none%d" % number, arguments)
        try:
            check(run.wait_for_end() == 1, "exit status of %s" % arguments)
            rows = run.pane.rows()
            check(rows[:5] == ["1", "2", "3", "4", "5"] and
                  all(re.fullmatch(pattern, row) for pattern, row in zip(patterns, rows[5:])),
                  "%s: the line after what the screen held\n%s" % (arguments, run.pane.show()))
            expect_screen(run.pane, rows[:5 + len(patterns)], (0, 5 + len(patterns)))
            run.finish_like_a_shell_expects()
        finally:
            run.close()

def test_summary_of_sixty_gems_scrolls_the_print_area(binary):
    """The summary takes the report's console: a cleared screen, the print area scrolling,
    the bottom row kept blank and the cursor below the last line."""
    lines = redirected_lines(binary, seeded("-s", "60"))
    check(len(lines) > ROWS and lines[-1].endswith(" gp") and " gems " in lines[-1],
          "a summary of 60 gems has more lines than the screen, the exact total last")
    run = Run(binary, "summary", seeded("60", "--summary"))
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, lines[-23:], (0, 23))
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def plain_screen(lines, rows=ROWS):
    """The rows and the cursor after the wrapper's `seq 5` and `lines` written as plain
    lines: the whole screen scrolls, its bottom row included."""
    written = ["1", "2", "3", "4", "5"] + lines
    if len(written) < rows:
        return written, (0, len(written))
    return written[len(written) - rows + 1:], (0, rows - 1)


def test_help_and_option_errors_leave_the_screen_alone(binary):
    """--help is a plain text of more lines than the screen has, which scroll it whole."""
    help_lines = redirected_output(binary, ["--help"]).decode("ascii")[:-1].split("\n")
    check(len(help_lines) + 5 > ROWS, "the help text no longer scrolls the screen")
    cases = [(["--help"], 0, help_lines), (["5", "-h"], 0, help_lines),
             (["--seed", "25:00", "5"], 2,
              ["kestrivo: --seed wants a time of day such as 12:34:56.78, not '25:00'",
               "Try 'kestrivo --help'."]),
             (["5", "--jsn"], 2, ["kestrivo: unknown option '--jsn'", "Try 'kestrivo --help'."])]
    for number, (arguments, status, lines) in enumerate(cases):
        run = Run(binary, "plain%d" % number, arguments)  # a tmux server of its own each
        try:
            check(run.wait_for_end() == status, "exit status of %s" % arguments)
            expect_screen(run.pane, *plain_screen(lines))
            run.finish_like_a_shell_expects()
        finally:
            run.close()


def test_error_report_waits_for_one_key_not_echoed(binary):
    run = Run(binary, "error", ["1E39"])
    try:
        pid = run.tool_pid()
        wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
        rows = run.pane.rows()
        check(rows[3] == PROMPT and run.pane.cursor() == (len(PROMPT), 3),
              "the prompt and the cursor after it\n" + run.pane.show())
        run.pane.keys("x")
        check(run.wait_for_end() == 0, "exit status")
        rows = run.pane.rows()
        check(rows[0] == "" and rows[2] == "" and rows[3] == PROMPT and
              re.fullmatch("Overflow in module KESTRIVO at address " + REPORT_LOCATION, rows[1]),
              "the error report\n" + run.pane.show())
        expect_screen(run.pane, rows[:4], (0, 4))  # the key is not echoed; nothing else
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def check_error_report(pane, message):
    rows = pane.rows()
    check(rows[0] == "" and re.fullmatch(message + " in module KESTRIVO at address " +
                                         REPORT_LOCATION, rows[1]),
          "the error report\n" + pane.show())

def test_summary_error_report_waits_for_one_key_like_the_report(binary):
    run = Run(binary, "summary-error", ["-s", "1E39"])
    try:
        pid = run.tool_pid()
        wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
        check(run.pane.rows()[3] == PROMPT and run.pane.cursor() == (len(PROMPT), 3),
              "the prompt and the cursor after it\n" + run.pane.show())
        run.pane.keys("x")
        check(run.wait_for_end() == 0, "exit status")
        check_error_report(run.pane, "Overflow")
        expect_screen(run.pane, run.pane.rows()[:4], (0, 4))  # the key is not echoed
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def test_no_key_prompt_without_a_terminal_for_input(binary):
    for stdin in ("closed", "/dev/null"):
        run = Run(binary, "no-input", ["5.5%"], stdin=stdin)
        try:
            check(run.wait_for_end() == 0, "exit status with standard input " + stdin)
            check_error_report(run.pane, "Type mismatch")
            expect_screen(run.pane, run.pane.rows()[:2], (0, 2))  # no prompt, no wait
            run.finish_like_a_shell_expects()
        finally:
            run.close()


def test_no_key_prompt_with_output_redirected(binary):
    """Standard input is still the terminal, but the run must not wait for a key."""
    run = Run(binary, "no-prompt-redirected", ["1E39"], redirect=True)
    try:
        check(run.wait_for_end() == 0, "exit status")
        with open(run.out, "rb") as f:
            written = f.read()
        check(re.fullmatch(rb"\r\nOverflow in module KESTRIVO at address " +
                           REPORT_LOCATION.encode() + rb"\r\n", written),
              "the captured error report: %r" % written)
        expect_screen(run.pane, [], (0, 0))
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def test_error_report_without_a_controlling_terminal(binary):
    """Standard input and output are still the terminal: the prompt waits for a key."""
    run = Run(binary, "setsid-error", ["1E39"], prefix=("setsid", "-w"))
    try:
        pid = run.tool_pid()
        wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
        check(run.pane.rows()[3] == PROMPT, "the prompt\n" + run.pane.show())
        run.pane.keys("x")
        check(run.wait_for_end() == 0, "exit status")
        check_error_report(run.pane, "Overflow")
        expect_screen(run.pane, run.pane.rows()[:4], (0, 4))  # the key is not echoed
    finally:
        run.close()


def test_keys_typed_before_the_prompt_waits_are_discarded(binary):
    for attempt in range(3):
        run = Run(binary, "typed-ahead", ["1E39"])
        try:
            pid = run.tool_pid()
            wait_until("the pause before the prompt", lambda: pausing(pid), run.pane)
            tty = run.pane.run("display", "-p", "#{pane_tty}").strip()
            run.pane.keys("a")
            wait_until("the key to reach the terminal", lambda: pending_input(tty) > 0 or
                       not pausing(pid), run.pane)
            if not pausing(pid):
                continue  # the pause ended first: nothing shown, try again
            # Had the key been kept, the tool would read it and end instead of waiting.
            wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
            check(pending_input(tty) == 0, "the typed-ahead key is still pending")
            run.pane.keys("b")
            check(run.wait_for_end() == 0, "exit status")
            expect_screen(run.pane, run.pane.rows()[:3] + [PROMPT], (0, 4))  # nothing echoed
            return
        finally:
            run.close()
    raise Failure("the pause never outlasted a key press")


def test_a_key_of_several_bytes_is_one_key(binary):
    """An arrow key sends ESC [ A: all of it ends the prompt, none of it reaches the shell."""
    run = Run(binary, "arrow", ["1E39"])
    try:
        pid = run.tool_pid()
        wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
        run.pane.key("Up")
        check(run.wait_for_end() == 0, "exit status")
        run.check_typed_text_echoes()  # the line read after the run holds only what we type
    finally:
        run.close()


def test_redirected_run_leaves_the_screen_cleared(binary):
    lines = redirected_lines(binary, seeded("3"))
    run = Run(binary, "redirected", seeded("3"), redirect=True)
    try:
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, [], (0, 0))
        with open(run.out, "rb") as f:
            check(f.read() == ("\r\n".join(lines) + "\r\n").encode(), "the captured report")
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def interrupted_while_writing(binary, name, send):
    run = Run(binary, name, ["16777215"])
    try:
        pid = run.tool_pid()
        wait_until("report lines", lambda: " gp " in run.pane.rows()[10], run.pane)
        send(run, pid)
        return run
    except BaseException:
        run.close()
        raise


def check_death_by(run, signal_number):
    try:
        status = run.wait_for_end()
        check(status == 128 + signal_number,
              "exit status %d, not death by signal %d" % (status, signal_number))
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def test_interrupt_while_two_threads_write_a_redirected_report(binary):
    """Ctrl-C while a long report goes to a pipe that has stopped taking bytes: where the
    process may use two processors, one thread waits in a write and the run's thread
    waits for a free block. The process ends by the signal, the terminal as it was."""
    run = Run(binary, "int-threads", seeded("16777215"), redirect=True, fifo=True)
    reader = None
    try:
        # Opened first: the shell's open for writing waits for a reader.
        reader = os.open(run.out, os.O_RDONLY | os.O_NONBLOCK)
        pid = run.tool_pid()
        taken = bytearray()

        def read_some():
            try:
                taken.extend(os.read(reader, 65536))
            except BlockingIOError:
                pass
            return len(taken) >= 1 << 20

        wait_until("a megabyte of the report", read_some, run.pane)
        check(taken.startswith(b"  ") and b" gp " in taken[:40], "the report's first bytes")
        if len(os.sched_getaffinity(pid)) >= 2:
            wait_until("the writer thread beside the run",
                       lambda: len(os.listdir("/proc/%d/task" % pid)) == 2, run.pane)
        else:
            check(len(os.listdir("/proc/%d/task" % pid)) == 1,
                  "a second thread on a single processor")
        run.pane.key("C-c")
        # The pipe stays open until the end: closed, it would end the run quietly.
        check_death_by(run, signal.SIGINT)
    except BaseException:
        run.close()
        raise
    finally:
        if reader is not None:
            os.close(reader)


def test_interrupt_while_writing(binary):
    run = interrupted_while_writing(binary, "int-write", lambda r, pid: r.pane.key("C-c"))
    check_death_by(run, signal.SIGINT)


def test_termination_while_writing(binary):
    run = interrupted_while_writing(binary, "term-write", lambda r, pid: os.kill(pid, signal.SIGTERM))
    check_death_by(run, signal.SIGTERM)


def test_hangup_while_writing(binary):
    run = interrupted_while_writing(binary, "hup-write", lambda r, pid: os.kill(pid, signal.SIGHUP))
    check_death_by(run, signal.SIGHUP)


def interrupted_at_the_prompt(binary, name, send, signal_number):
    run = Run(binary, name, ["5.5%"])
    try:
        pid = run.tool_pid()
        wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
        send(run, pid)
    except BaseException:
        run.close()
        raise
    check_death_by(run, signal_number)


def test_interrupt_at_the_key_prompt(binary):
    interrupted_at_the_prompt(binary, "int-key", lambda r, pid: r.pane.key("C-c"), signal.SIGINT)


def test_quit_at_the_key_prompt(binary):
    interrupted_at_the_prompt(binary, "quit-key", lambda r, pid: r.pane.key("C-\\"),
                              signal.SIGQUIT)


def test_termination_at_the_key_prompt(binary):
    interrupted_at_the_prompt(binary, "term-key", lambda r, pid: os.kill(pid, signal.SIGTERM),
                              signal.SIGTERM)


def test_hangup_at_the_key_prompt(binary):
    interrupted_at_the_prompt(binary, "hup-key", lambda r, pid: os.kill(pid, signal.SIGHUP),
                              signal.SIGHUP)


def prompt_at_cursor(pane):
    x, y = pane.cursor()
    return pane.rows()[y] == PROMPT and x == len(PROMPT)


def test_stop_and_resume_at_the_key_prompt(binary):
    """Ctrl-Z at the prompt, work in the shell, fg: the prompt still takes one silent key."""
    directory = scratch_folder()
    pane = shell_pane("tstp")
    try:
        wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
        pane.keys("%s 1E39\r" % binary)
        pid = wait_for_value("the tool", lambda: descendant_running(pane, binary), pane)
        wait_until("the key prompt", lambda: waiting_for_key(pid), pane)
        pane.key("C-z")
        wait_until("the stop", lambda: any("Stopped" in row for row in pane.rows())
                   and pane.rows()[pane.cursor()[1]] == "$", pane)
        # The shell has the whole screen again.
        pane.keys("seq 40\r")
        expected = [str(n) for n in range(17, 41)] + ["$"]
        wait_until("seq 40 to scroll the whole screen",
                   lambda: pane.rows() == expected and pane.cursor() == (2, 24), pane)
        pane.keys("fg\r")
        wait_until("the key prompt after fg", lambda: waiting_for_key(pid), pane)
        wait_until("the prompt shown again at the cursor", lambda: prompt_at_cursor(pane), pane)
        x, y = pane.cursor()
        pane.keys("k")
        wait_until("the shell prompt", lambda: pane.rows()[pane.cursor()[1]] == "$", pane)
        rows = pane.rows()
        check("k" not in rows[y][x:], "the key was echoed\n" + pane.show())
        pane.keys("echo status $? >%s/status\r" % directory)
        status = os.path.join(directory, "status")
        wait_until("the end", lambda: os.path.exists(status), pane)
        with open(status) as f:
            check(f.read() == "status 0\n", "exit status after the resumed prompt")
        # bash reads its own line; cat relies on the terminal's echo and line input.
        pane.keys("stty -a | tr ';' ' ' >%s/stty; cat >%s/typed\r" % (directory, directory))
        time.sleep(0.2)
        x, y = pane.cursor()
        pane.keys("typed text")
        wait_until("typed text to echo", lambda: pane.rows()[y][x:x + 10] == "typed text", pane)
        pane.keys("\r")
        pane.key("C-d")
        with open(os.path.join(directory, "stty")) as f:
            modes = f.read().split()
        check("echo" in modes and "icanon" in modes, "modes after the resumed prompt")
    finally:
        pane.close()
        shutil.rmtree(directory, ignore_errors=True)


def test_a_stop_from_outside_then_fg_sets_the_terminal_up_again(binary):
    """SIGSTOP, which no handler sees, then fg: at the key prompt the prompt is shown again
    and takes one silent key; in the middle of a report the report goes on in the print
    area only. Then the modes are as before, and the whole screen scrolls."""
    for count in ("1E39", "16777215"):
        directory = scratch_folder()
        pane = shell_pane("sigstop")
        try:
            wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
            pane.keys("%s %s\r" % (binary, count))
            pid = wait_for_value("the tool", lambda: descendant_running(pane, binary), pane)
            if count == "1E39":
                wait_until("the key prompt", lambda: waiting_for_key(pid), pane)
            else:
                wait_until("report lines", lambda: " gp " in pane.rows()[10], pane)
            os.kill(pid, signal.SIGSTOP)
            wait_until("the stop", lambda: any("Stopped" in row for row in pane.rows())
                       and pane.rows()[pane.cursor()[1]].endswith("$"), pane)
            pane.keys("fg\r")
            if count == "1E39":
                wait_until("%s: the prompt shown again at the cursor" % count,
                           lambda: prompt_at_cursor(pane), pane)
                x, y = pane.cursor()
                pane.keys("k")
                wait_until("the end", lambda: not alive(pid), pane)
                check("k" not in pane.rows()[y][x:], "the key was echoed\n" + pane.show())
            else:
                wait_until("the report to fill the print area again",
                           lambda: all(" gp " in row for row in pane.rows()[:23]), pane)
                check(" gp " not in pane.rows()[24], "the report reached the bottom row\n" +
                      pane.show())
                pane.key("C-c")
                wait_until("the end", lambda: not alive(pid), pane)
            wait_until("the shell prompt", lambda: pane.rows()[pane.cursor()[1]].endswith("$"),
                       pane)
            stty = os.path.join(directory, "stty")
            pane.keys("stty -a | tr ';' ' ' >%s; clear; seq 40\r" % stty)
            expected = [str(n) for n in range(17, 41)] + ["$"]
            wait_until("%s: seq 40 to scroll the whole screen" % count,
                       lambda: pane.rows() == expected and pane.cursor() == (2, 24), pane)
            with open(stty) as f:
                modes = f.read().split()
            check("echo" in modes and "icanon" in modes, "%s: modes after the run" % count)
        finally:
            pane.close()
            shutil.rmtree(directory, ignore_errors=True)


def test_clock_cuts_hundredths_and_reads_local_time(binary):
    """Just after midnight every hundredth gives its own seed, so the reports tell them apart."""
    def report(time_of_day, zone="UTC"):
        return frozen_clock_output(binary, ["20"], "2026-12-22 " + time_of_day, zone)
    early = report("00:00:01.23001")
    check(report("00:00:01.23999") == early, "a time just short of the next hundredth was rounded up")
    check(report("00:00:01.24001") != early, "the next hundredth gives the same report")
    # The same wall-clock time in another zone is a different instant but the same time of day.
    check(report("03:00:01.23001", "Etc/GMT-3") == report("03:00:01.23001"),
          "the time of day is not read as local time")


def test_stop_and_resume_while_writing(binary):
    """Ctrl-Z in the middle of a report, work in the shell, fg: the report goes on in the
    print area only, and an interrupt then leaves the whole screen scrolling."""
    pane = shell_pane("tstp-write")
    expected = [str(n) for n in range(17, 41)] + ["$"]
    try:
        wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
        pane.keys("%s 16777215\r" % binary)
        wait_until("report lines", lambda: " gp " in pane.rows()[10], pane)
        pane.key("C-z")
        wait_until("the stop", lambda: any("Stopped" in row for row in pane.rows())
                   and pane.rows()[pane.cursor()[1]] == "$", pane)
        pane.keys("seq 40\r")
        wait_until("seq 40 to scroll the whole screen",
                   lambda: pane.rows() == expected and pane.cursor() == (2, 24), pane)
        pane.keys("fg\r")
        wait_until("the report to fill the print area again",
                   lambda: all(" gp " in row for row in pane.rows()[:23]), pane)
        check(" gp " not in pane.rows()[24], "the report reached the bottom row\n" + pane.show())
        pane.key("C-c")
        wait_until("the shell prompt", lambda: pane.rows()[pane.cursor()[1]].endswith("$"), pane)
        pane.keys("seq 40\r")
        wait_until("seq 40 to scroll the whole screen",
                   lambda: pane.rows() == expected and pane.cursor() == (2, 24), pane)
    finally:
        pane.close()


# Every catchable signal whose default action ends the process; the real-time ones
# at both ends and one between.
ENDING_SIGNALS = [signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGVTALRM,
                  signal.SIGPROF, signal.SIGXCPU, signal.SIGPOLL, signal.SIGPWR,
                  signal.SIGSTKFLT, signal.SIGRTMIN, signal.SIGRTMIN + 7, signal.SIGRTMAX]


def for_each_signal(numbers, test):
    for number in numbers:
        try:
            test(number)
        except Failure as failure:
            raise Failure("signal %d: %s" % (number, failure)) from failure


def killed_while_writing(binary, name, numbers):
    """Each signal, sent while the report is written, restores the terminal and then ends
    the run by that signal."""
    def one(number):
        run = interrupted_while_writing(binary, "%s-write-%d" % (name, number),
                                        lambda r, pid: os.kill(pid, number))
        check_death_by(run, number)
    for_each_signal(numbers, one)


def killed_at_the_prompt(binary, name, numbers):
    for_each_signal(numbers, lambda number: interrupted_at_the_prompt(
        binary, "%s-key-%d" % (name, number), lambda r, pid: os.kill(pid, number), number))


def test_every_ending_signal_while_writing_restores_the_terminal(binary):
    killed_while_writing(binary, "ending", ENDING_SIGNALS)


def test_every_ending_signal_at_the_key_prompt_restores_the_terminal(binary):
    killed_at_the_prompt(binary, "ending", ENDING_SIGNALS)


def test_cpu_time_limit_while_writing_restores_the_terminal(binary):
    run = Run(binary, "cpu-limit", ["16777215"], prefix=("sh", "-c", 'ulimit -S -t 1; exec "$0" "$@"'))
    check_death_by(run, signal.SIGXCPU)


def report_with_a_window_change(binary, name, rows):
    """A long report in an 80 by 25 window that takes `rows` rows meanwhile: at the end
    the print area of the new size holds the last lines, the cursor below the total."""
    lines = redirected_lines(binary, seeded("3000000"))
    run = Run(binary, name, seeded("3000000"))
    try:
        pid = run.tool_pid()
        wait_until("report lines", lambda: " gp " in run.pane.rows()[10], run.pane)
        run.pane.resize(rows)
        check(descendant_running(run.pane, binary) == pid, "the run ended before the change")
        check(run.wait_for_end() == 0, "exit status")
        expect_screen(run.pane, lines[-(rows - 2):], (0, rows - 2))
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def test_window_growing_while_writing_is_followed(binary):
    report_with_a_window_change(binary, "grow", 40)


def test_window_shrinking_while_writing_is_followed(binary):
    report_with_a_window_change(binary, "shrink", 15)


def test_window_change_at_the_key_prompt_is_followed(binary):
    """After the key the cursor starts the row below the prompt, inside the new print area,
    and the bottom row stays blank. Three rows: the prompt's row is now below the print
    area, so the last line end scrolls it. Fewer columns than the prompt: the console's
    cursor is past the last column, where the terminal's can't be placed. Two rows: the
    print area's one row is blanked."""
    cases = [(3, COLUMNS, (0, 1)), (ROWS, 20, (0, 4)), (10, len(PROMPT), (0, 4)), (2, COLUMNS, (0, 0))]
    for rows, columns, cursor in cases:
        run = Run(binary, "resize-key-%dx%d" % (rows, columns), ["1E39"])
        try:
            pid = run.tool_pid()
            wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
            run.pane.resize(rows, columns)
            run.pane.keys("x")
            check(run.wait_for_end() == 0, "exit status")
            check(run.pane.cursor() == cursor and run.pane.rows()[rows - 1] == "",
                  "%d by %d: the cursor must stand at %s, the bottom row blank; cursor %s\n%s" % (
                      rows, columns, cursor, run.pane.cursor(), run.pane.show()))
            run.finish_like_a_shell_expects()
        finally:
            run.close()


def test_window_change_while_stopped_is_followed(binary):
    """Ctrl-Z, the window grows to 40 rows, fg: the report goes on in the new print area."""
    lines = redirected_lines(binary, seeded("3000000"))
    command = " ".join([binary] + seeded("3000000"))
    pane = shell_pane("resize-tstp")
    try:
        wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
        pane.keys(command + "\r")
        wait_until("report lines", lambda: " gp " in pane.rows()[10], pane)
        pane.key("C-z")
        wait_until("the stop", lambda: any("Stopped" in row for row in pane.rows())
                   and pane.rows()[pane.cursor()[1]] == "$", pane)
        pane.resize(40)
        pane.keys("fg\r")
        # The shell's prompt after the run stands on the row below the total.
        wait_until("the run to end", lambda: pane.rows()[38] == "$", pane)
        rows = pane.rows()
        check(rows[:38] == lines[-38:] and rows[39] == "",
              "the last lines in the print area of 40 rows, the bottom row blank\n" +
              pane.show())
    finally:
        pane.close()


def test_a_kill_of_a_stopped_job_ends_it_and_leaves_the_shell_alone(binary):
    """`kill %1` sends a stopped job SIGTERM, then SIGCONT: it resumes in the background
    only to end. Setting the terminal up again there would move the shell's cursor, or
    stop the job again for touching the terminal, so that the kill did nothing. After
    `bg` the job, which stops again rather than draw or wait in the background, is
    killed there."""
    cases = [(count, tostop, bg) for count in ("16777215", "1E39")
             for tostop in ("tostop", "-tostop") for bg in (False, True)]
    for count, tostop, bg in cases:
        name = "%s with %s%s" % (count, tostop, " after bg" if bg else "")
        pane = shell_pane("kill-stopped")
        try:
            wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
            pane.keys("stty %s; %s %s\r" % (tostop, binary, count))
            pid = wait_for_value("the tool", lambda: descendant_running(pane, binary), pane)
            if count == "1E39":
                wait_until("the key prompt", lambda: waiting_for_key(pid), pane)
            else:
                wait_until("report lines", lambda: " gp " in pane.rows()[10], pane)
            pane.key("C-z")
            wait_until("the stop", lambda: any("Stopped" in row for row in pane.rows())
                       and pane.rows()[pane.cursor()[1]] == "$", pane)
            pane.keys("clear\r")
            wait_until("the clear", lambda: pane.cursor() == (2, 0), pane)
            if bg:
                pane.keys("bg\r")
                time.sleep(0.5)  # to stop again, or to run on
            pane.keys("kill %1\r")
            try:
                wait_until("the job to end", lambda: not alive(pid), pane)
            except Failure as failure:
                raise Failure("%s: %s" % (name, failure)) from failure
            if bg:
                continue  # bash's notices of a job continued with bg take rows of their own
            pane.keys("echo ended\r")
            wait_until("the shell", lambda: "ended" in pane.rows(), pane)
            # Under the command: perhaps bash's notice of the job, which wraps where the
            # tool's path is long, then the echo.
            notice = "[1]+  Terminated              %s %s" % (binary, count)
            notice_rows = -(-len(notice) // COLUMNS)
            check(pane.rows().index("ended") < 4 + notice_rows,
                  "%s: the shell's cursor moved\n%s" % (name, pane.show()))
        finally:
            pane.close()


# Runs the command in a process group of its own, in the terminal's background, with
# SIGTTOU ignored: its changes to the terminal are then made all the same.
IGNORING_SIGTTOU = ("python3", "-c", "import os, signal, sys; "
                    "signal.signal(signal.SIGTTOU, signal.SIG_IGN); os.setpgid(0, 0); "
                    "os.execv(sys.argv[1], sys.argv[1:])")


def test_a_run_in_a_group_of_its_own_is_ended_with_the_terminal_put_back(binary):
    """timeout(1) runs the tool in a process group of its own, not the terminal's
    foreground, where the run stops before its clear, and ends it with SIGTERM and
    SIGCONT: it must end, not be stopped again by putting back a terminal it never
    changed. Where SIGTTOU is ignored the run draws and its prompt changes the modes,
    which are put back."""
    def end_by_hand(run):
        pid = run.tool_pid()
        wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
        os.kill(pid, signal.SIGTERM)
    cases = [(("timeout", "1"), lambda run: None, 124),
             (IGNORING_SIGTTOU, end_by_hand, 128 + signal.SIGTERM)]
    for prefix, end, status in cases:
        run = Run(binary, "own-group", ["1E39"], prefix=prefix)
        try:
            end(run)
            check(run.wait_for_end() == status, "exit status under %s" % prefix[0])
            run.finish_like_a_shell_expects()
        finally:
            run.close()


def test_a_key_prompt_in_the_background_stops_with_the_terminal_put_back(binary):
    """`kestrivo 1E39 &` stops until `fg`, with the whole screen the shell's, and then
    shows its prompt and takes its key. On the screen it stops before its clear; on a dumb
    terminal, with plain lines and no clear, its report is written (no tostop), and then
    the key prompt cannot wait in the background."""
    for term in ("xterm", "dumb"):
        pane = shell_pane("background-key")
        expected = [str(n) for n in range(17, 41)] + ["$"]
        try:
            wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
            pane.keys("stty -tostop; TERM=%s %s 1E39 &\r" % (term, binary))
            pid = wait_for_value("the tool", lambda: descendant_running(pane, binary), pane)
            wait_until("the stop", lambda: not alive(pid) or stopped(pid), pane)
            pane.keys("\r")
            wait_until("bash's notice", lambda: any("Stopped" in row for row in pane.rows()),
                       pane)
            pane.keys("clear; seq 40\r")
            wait_until("seq 40 to scroll the whole screen", lambda: pane.rows() == expected, pane)
            pane.keys("fg; echo status $?\r")
            wait_until("the key prompt after fg", lambda: waiting_for_key(pid), pane)
            wait_until("TERM=%s: the prompt shown at the cursor" % term,
                       lambda: prompt_at_cursor(pane), pane)
            pane.keys("k")
            wait_until("the end", lambda: "status 0" in pane.rows(), pane)
        finally:
            pane.close()


def test_redirected_run_in_the_background_leaves_the_terminal_alone(binary):
    """Cleared or stopped for output, a foreground editor would lose its screen."""
    lines = redirected_lines(binary, seeded("100"))
    for tostop in ("tostop", "-tostop"):
        directory = scratch_folder()
        out = os.path.join(directory, "out")
        pane = shell_pane("background")
        try:
            # The run goes through a script in the scratch folder, so that the line typed
            # stays short whatever the paths: a line that wraps would scroll the screen.
            script = os.path.join(directory, "run")
            with open(script, "w") as f:
                f.write("#!/bin/sh\nexec %s\n" % " ".join(shlex.quote(a) for a in [binary] + seeded("100")))
            os.chmod(script, 0o755)
            wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
            pane.keys("cd %s\r" % shlex.quote(directory))
            wait_until("the shell", lambda: pane.rows()[pane.cursor()[1]] == "$", pane)
            pane.keys("stty %s; clear; seq 3; ./run >out & wait; echo status $?\r" % tostop)
            wait_until("the run to end",
                       lambda: any(row.startswith("status") for row in pane.rows()), pane)
            rows = pane.rows()
            check(rows[:3] == ["1", "2", "3"] and "status 0" in rows,
                  "with %s: the screen was cleared, or the run stopped\n%s" % (tostop, pane.show()))
            with open(out, "rb") as f:
                check(f.read() == ("\r\n".join(lines) + "\r\n").encode(), "the captured report")
        finally:
            pane.close()
            shutil.rmtree(directory, ignore_errors=True)


def test_a_paste_at_the_key_prompt_is_swallowed_whole(binary):
    """A paste of 300 lines (about 21 KB) ends the prompt; none of it reaches the shell."""
    paste = "".join("echo line %03d of a long paste that the key prompt must swallow whole\n"
                    % n for n in range(299)) + "echo LEAKED\n"
    check(len(paste) > 20000, "the paste is too short")
    run = Run(binary, "paste", ["1E39"])
    try:
        pid = run.tool_pid()
        wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
        run.pane.paste(paste)
        check(run.wait_for_end() == 0, "exit status")
        run.check_typed_text_echoes()  # the line read after the run holds only what we type
        run.check_whole_screen_scrolls()
        check(not any("LEAKED" in row or "line" in row for row in run.pane.rows()),
              "the paste reached the shell\n" + run.pane.show())
    finally:
        run.close()


def test_a_kill_while_output_is_paused_ends_the_run(binary):
    """After Ctrl-S the tool sleeps in its write; a signal must still end it and put the
    terminal back, without Ctrl-Q."""
    def one(number):
        def pause_then_kill(run, pid):
            run.pane.key("C-s")
            wait_until("the output to stop", lambda: in_system_call(pid, 1), run.pane)
            os.kill(pid, number)
        run = interrupted_while_writing(binary, "paused-%d" % number, pause_then_kill)
        check_death_by(run, number)
    for_each_signal((signal.SIGTERM, signal.SIGINT), one)


def test_key_prompt_waits_on_a_non_blocking_terminal(binary):
    run = Run(binary, "nonblocking", ["1E39"], nonblocking=True)
    try:
        pid = run.tool_pid()
        wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
        time.sleep(1.5)
        check(not os.path.exists(os.path.join(run.dir, "status")),
              "the prompt ended without a key\n" + run.pane.show())
        check(run.pane.rows()[3] == PROMPT, "the prompt\n" + run.pane.show())
        run.pane.keys("x")
        check(run.wait_for_end() == 0, "exit status")
        check(run.file("flags") == "nonblocking\n", "the descriptor's flags were changed")
        expect_screen(run.pane, run.pane.rows()[:4], (0, 4))  # the key is not echoed
        run.finish_like_a_shell_expects()
    finally:
        run.close()


def test_long_runs_on_a_non_blocking_terminal_are_written_whole(binary):
    """Standard output shares the terminal's flags with standard input: writes that would
    block must wait, not end the run with a write error."""
    text = redirected_lines(binary, seeded("300000"))
    document = redirected_output(binary, seeded("--json", "300000")).decode("ascii")
    document = document[:-1].split("\n")
    for arguments, last_row in ((seeded("300000"), text[-1]),
                                (seeded("--json", "300000"), document[-1])):
        run = Run(binary, "nonblocking-%s" % len(arguments), arguments, nonblocking=True)
        try:
            check(run.wait_for_end() == 0, "exit status of %s\n%s" % (arguments, run.pane.show()))
            check(run.file("flags") == "nonblocking\n", "the descriptor's flags were changed")
            rows = run.pane.rows()
            check(last_row in rows, "%s: the last line is missing\n%s" % (arguments,
                                                                          run.pane.show()))
            run.finish_like_a_shell_expects()
        finally:
            run.close()


def test_terminal_of_two_rows_scrolls_its_one_row_print_area(binary):
    """Each line end blanks row 1, the error report's and its key prompt's too."""
    for count in ("3", "30", "1E39"):
        run = Run(binary, "two-rows-%s" % count, seeded(count), size=(2, COLUMNS))
        try:
            if count == "1E39":
                pid = run.tool_pid()
                wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
                expect_screen(run.pane, [PROMPT], (len(PROMPT), 0))
                run.pane.keys("x")
            check(run.wait_for_end() == 0, "exit status")
            expect_screen(run.pane, [], (0, 0))  # row 1 blank, cursor at its start
            run.finish_like_a_shell_expects()
        finally:
            run.close()


def pane_tty(pane):
    return pane.run("display", "-p", "#{pane_tty}").strip()


def suspend_output(tty):
    """Output to the terminal stops, as after Ctrl-S, until something restarts it."""
    descriptor = os.open(tty, os.O_RDWR | os.O_NOCTTY)
    try:
        termios.tcflow(descriptor, termios.TCOOFF)
    finally:
        os.close(descriptor)


def test_flow_control_keys_are_keys_at_the_prompt(binary):
    """Ctrl-S and Ctrl-Q end the prompt like any key, and flow control is back afterwards.
    Output suspended while the prompt waits goes on for the run's last bytes, which would
    otherwise wait for ever."""
    def suspend_then_press(run):
        suspend_output(pane_tty(run.pane))
        run.pane.keys("x")
    cases = [("Ctrl-S", lambda run: run.pane.key("C-s")),
             ("Ctrl-Q", lambda run: run.pane.key("C-q")),
             ("a key after output was suspended", suspend_then_press)]
    for name, end in cases:
        run = Run(binary, "flow-control", ["1E39"])
        try:
            pid = run.tool_pid()
            wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
            end(run)
            check(run.wait_for_end() == 0, "%s: exit status" % name)
            modes = run.file("stty").replace(";", " ").split()
            check("ixon" in modes, "%s: flow control was not put back\n%s" % (name, run.file("stty")))
            expect_screen(run.pane, run.pane.rows()[:4], (0, 4))  # the key is not echoed
            run.finish_like_a_shell_expects()
        finally:
            run.close()


class RawTerminal:
    """The command on a pseudo-terminal of its own, whose other end the test reads only
    when it chooses: a terminal that can stop reading. As under a shell, the command runs
    in the terminal's foreground group, and the session's leader, in a group of its own,
    waits for it and hands its wait status over a pipe."""

    def __init__(self, arguments, directory=None, core_limit=0):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        environment = dict(passed_on(), TERM="xterm", PATH="/usr/bin:/bin")
        reader, writer = os.pipe()
        self.leader = os.fork()
        if self.leader == 0:
            try:
                os.close(reader)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                command = os.fork()
                if command == 0:
                    os.setpgid(0, 0)
                    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                    os.tcsetpgrp(self.slave, os.getpid())
                    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
                    for descriptor in (0, 1, 2):
                        os.dup2(self.slave, descriptor)
                    os.closerange(3, 256)
                    resource.setrlimit(resource.RLIMIT_CORE, (core_limit, resource.RLIM_INFINITY))
                    if directory:
                        os.chdir(directory)
                    os.execve(arguments[0], arguments, environment)
                os.write(writer, struct.pack("i", command))
                os.write(writer, struct.pack("i", os.waitpid(command, 0)[1]))
            finally:
                os._exit(0)
        os.close(writer)
        self.report = reader
        self.pid = struct.unpack("i", os.read(reader, 4))[0]
        self.status = None
        self.output = bytearray()
        os.set_blocking(self.master, False)

    def read_until(self, text):
        def arrived():
            try:
                self.output.extend(os.read(self.master, 65536))
            except (BlockingIOError, OSError):
                pass
            return text.encode() in self.output
        wait_until("%r on the terminal" % text, arrived)

    def fill_output(self):
        """Output the reader never takes, until the terminal takes no more."""
        os.set_blocking(self.slave, False)
        try:
            while True:
                os.write(self.slave, b"x" * 4096)
        except BlockingIOError:
            pass
        finally:
            os.set_blocking(self.slave, True)

    def wait(self):
        """The wait status once the command has ended."""
        def ended():
            if self.status is None and select.select([self.report], [], [], 0)[0]:
                self.status = struct.unpack("i", os.read(self.report, 4))[0]
            return self.status is not None
        wait_until("the process %d to end" % self.pid, ended)
        return self.status

    def local_modes(self):
        return termios.tcgetattr(self.slave)

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except OSError:
                pass
        os.waitpid(self.leader, 0)
        for descriptor in (self.master, self.slave, self.report):
            os.close(descriptor)


def check_modes_put_back(terminal, what):
    iflag, _, _, lflag = terminal.local_modes()[:4]
    check(lflag & termios.ICANON and lflag & termios.ECHO and iflag & termios.IXON,
          "%s: the terminal's modes were not put back" % what)


def check_ended_by(status, number, what):
    check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == number,
          "%s: wait status %#x, not an end by signal %d" % (what, status, number))


def test_a_signal_works_on_a_terminal_that_has_stopped_reading(binary):
    """The terminal takes no more output: the tool sleeps in a write of its report, or
    waits at the key prompt behind output that fills the terminal. A signal still ends it,
    or stops it, with the modes put back; the bytes the terminal will not take are
    dropped."""
    cases = [(count, number) for count in ("16777215", "1E39")
             for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT,
                            signal.SIGTSTP)]
    for count, number in cases:
        what = "%s, signal %d" % (count, number)
        terminal = RawTerminal([binary, count])
        try:
            if count == "1E39":
                terminal.read_until(PROMPT)
                wait_until("the key prompt", lambda: waiting_for_key(terminal.pid))
                terminal.fill_output()
            else:
                wait_until("the write to wait", lambda: in_system_call(terminal.pid, 1))
            os.kill(terminal.pid, number)
            if number == signal.SIGTSTP:
                wait_until("%s: the stop" % what, lambda: stopped(terminal.pid))
            else:
                check_ended_by(terminal.wait(), number, what)
            check_modes_put_back(terminal, what)
        finally:
            terminal.close()


# The program faults; sent with kill, each takes the same handler as a real fault.
FAULT_SIGNALS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL,
                 signal.SIGABRT, signal.SIGTRAP, signal.SIGSYS]


def faults_handled():
    if SANITIZED:
        raise Skipped("a sanitized build leaves the program faults to its sanitizer")


def test_every_fault_while_writing_restores_the_terminal(binary):
    faults_handled()
    killed_while_writing(binary, "fault", FAULT_SIGNALS)


def test_every_fault_at_the_key_prompt_restores_the_terminal(binary):
    """The wrapper's sh, like dash -i, leaves the modes as the run left them."""
    faults_handled()
    killed_at_the_prompt(binary, "fault", FAULT_SIGNALS)


def test_a_fault_ends_the_run_as_it_would_without_the_handler(binary):
    """The wait status of a run that a fault ends, its core dump included, is that of a
    process without a handler (sleep) ended by the same signal under the same core limit.
    A sanitized build leaves the faults to its sanitizer, which reports them."""
    directory = scratch_folder()
    limit = resource.getrlimit(resource.RLIMIT_CORE)[1]
    if SANITIZED:
        terminal = RawTerminal([binary, "1E39"], directory)
        try:
            terminal.read_until(PROMPT)
            wait_until("the key prompt", lambda: waiting_for_key(terminal.pid))
            os.kill(terminal.pid, signal.SIGSEGV)
            terminal.wait()
            terminal.read_until("Sanitizer")
        finally:
            terminal.close()
        return
    for number in FAULT_SIGNALS:
        statuses = []
        for arguments in ([binary, "1E39"], ["/bin/sleep", "60"]):
            terminal = RawTerminal(arguments, directory, core_limit=limit)
            try:
                if arguments[0] == binary:
                    terminal.read_until(PROMPT)
                    wait_until("the key prompt", lambda: waiting_for_key(terminal.pid))
                else:
                    wait_until("sleep", lambda: pausing(terminal.pid))
                os.kill(terminal.pid, number)
                statuses.append(terminal.wait())
                check_modes_put_back(terminal, "signal %d" % number)
            finally:
                terminal.close()
        check_ended_by(statuses[0], number, "signal %d" % number)
        check(statuses[0] == statuses[1],
              "signal %d: wait status %#x, without a handler %#x" % (number, *statuses))
    shutil.rmtree(directory, ignore_errors=True)


def test_the_key_prompt_waits_only_when_input_and_output_are_one_terminal(binary):
    """Standard input on another terminal: the key would be taken from that terminal's
    shell. Standard output on another: the prompt would not show where the key is typed.
    Neither waits. /dev/tty is the same terminal by another name: the prompt waits."""
    other = shell_pane("other-terminal")
    try:
        wait_until("the other shell", lambda: other.rows()[0] == "$", other)
        elsewhere = pane_tty(other)
        cases = [("input elsewhere", {"stdin": elsewhere}, False),
                 ("output elsewhere", {"out": elsewhere}, False),
                 ("input from /dev/tty", {"stdin": "/dev/tty"}, True)]
        for name, streams, waits in cases:
            run = Run(binary, "two-terminals", ["1E39"], **streams)
            try:
                if waits:
                    pid = run.tool_pid()
                    wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
                    run.pane.keys("x")
                check(run.wait_for_end() == 0, "%s: exit status" % name)
                shown = other if "out" in streams else run.pane
                check_error_report(shown, "Overflow")
                check((PROMPT in shown.rows()) == waits,
                      "%s: the prompt %s\n%s" % (name, "is missing" if waits else "was shown",
                                                 shown.show()))
                run.finish_like_a_shell_expects()
            finally:
                run.close()
    finally:
        other.close()


def test_an_escape_sequence_split_by_a_slow_link_is_one_key(binary):
    """Esc, then the rest of an arrow's sequence, or the key of Alt, a while later: all of
    it is the one key and none of it reaches the shell. A lone Esc ends the prompt."""
    cases = [("a lone Esc", []),
             ("Esc, [A later", [(0.12, "[A")]),
             ("Esc, [1;5 later, then D", [(0.12, "[1;5"), (0.12, "D")]),
             ("Esc, x later", [(0.2, "x")])]
    for name, rest in cases:
        run = Run(binary, "split-escape", ["1E39"])
        try:
            pid = run.tool_pid()
            wait_until("the key prompt", lambda: waiting_for_key(pid), run.pane)
            run.pane.key("Escape")
            for delay, piece in rest:
                time.sleep(delay)
                run.pane.keys(piece)
            check(run.wait_for_end() == 0, "%s: exit status" % name)
            try:
                run.finish_like_a_shell_expects()
            except Failure as failure:
                raise Failure("%s: %s" % (name, failure)) from failure
        finally:
            run.close()


def test_a_screen_run_started_in_the_background_stops_before_its_clear(binary):
    """`kestrivo 3 &` leaves the shell's screen alone, its `[1] PID` line and all, and
    stops until fg, which runs it."""
    lines = redirected_lines(binary, seeded("3"))
    pane = shell_pane("background-screen")
    try:
        wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
        pane.keys("%s &\r" % " ".join([binary] + seeded("3")))
        pid = wait_for_value("the tool", lambda: descendant_running(pane, binary), pane)
        wait_until("the stop", lambda: stopped(pid), pane)
        pane.keys("\r")
        wait_until("bash's notice", lambda: any("Stopped" in row for row in pane.rows()), pane)
        check(any(row.startswith("[1] %d" % pid) for row in pane.rows()),
              "the screen was cleared\n" + pane.show())
        pane.keys("fg\r")
        wait_until("the report", lambda: pane.rows()[:5] == lines + ["$"], pane)
    finally:
        pane.close()


def test_a_screen_run_continued_in_the_background_stops_again(binary):
    """Ctrl-Z, then bg: the run stops again instead of drawing over the shell; fg lets it
    go on in the print area."""
    pane = shell_pane("bg-screen")
    try:
        wait_until("the shell", lambda: pane.rows()[0] == "$", pane)
        pane.keys("%s 16777215\r" % binary)
        pid = wait_for_value("the tool", lambda: descendant_running(pane, binary), pane)
        wait_until("report lines", lambda: " gp " in pane.rows()[10], pane)
        pane.key("C-z")
        wait_until("the stop", lambda: any("Stopped" in row for row in pane.rows())
                   and pane.rows()[pane.cursor()[1]] == "$", pane)
        pane.keys("clear; bg\r")
        wait_until("bg", lambda: any(row.endswith("16777215 &") for row in pane.rows()), pane)
        wait_until("the stop after bg", lambda: stopped(pid), pane)
        pane.keys("\r")
        wait_until("bash's notice", lambda: any("Stopped" in row for row in pane.rows()), pane)
        check(not any(" gp " in row for row in pane.rows()),
              "the run drew in the background\n" + pane.show())
        pane.keys("fg\r")
        wait_until("the report to fill the print area again",
                   lambda: all(" gp " in row for row in pane.rows()[:23]), pane)
        pane.key("C-c")
        wait_until("the end", lambda: not alive(pid), pane)
        wait_until("the shell prompt", lambda: pane.rows()[pane.cursor()[1]].endswith("$"), pane)
        pane.keys("seq 40\r")
        expected = [str(n) for n in range(17, 41)] + ["$"]
        wait_until("seq 40 to scroll the whole screen",
                   lambda: pane.rows() == expected and pane.cursor() == (2, 24), pane)
    finally:
        pane.close()


TESTS = {name[len("test_"):]: function for name, function in globals().items()
         if name.startswith("test_")}


def give_up(number, frame):
    if number == signal.SIGALRM:
        raise Failure("the case took more than %d s" % CASE_DEADLINE)
    raise SystemExit(128 + number)


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(TESTS))
        return
    if len(sys.argv) != 3 or sys.argv[2] not in TESTS:
        sys.exit("usage: terminal_test.py <binary> <%s>" % "|".join(TESTS))
    binary = os.path.realpath(sys.argv[1])
    # Ended by a signal or by the deadline, the case still ends its servers and removes
    # its folder on the way out.
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGALRM):
        signal.signal(number, give_up)
    signal.alarm(CASE_DEADLINE)
    status = 0
    try:
        TESTS[sys.argv[2]](binary)
        print("passed")
    except Skipped as skipped:
        print("skipped: %s" % skipped)
        status = SKIPPED
    except Failure as failure:
        print("FAILED: %s" % failure)
        status = 1
    finally:
        signal.alarm(0)
        for pane in list(Pane.unclosed):
            pane.close()
        if _run_folder:
            shutil.rmtree(_run_folder[0], ignore_errors=True)
    sys.exit(status)


if __name__ == "__main__":
    main()
