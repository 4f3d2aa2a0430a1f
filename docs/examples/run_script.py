#!/usr/bin/env python3
"""A small PC tool for qel: runs a command script on the running machine and prints
whether it succeeded and the values of its variables.

    python3 docs/examples/run_script.py docs/examples/hello.xml
    python3 docs/examples/run_script.py --port 46003 --timeout 60 my-script.xml

It finds qel's address and port as qel does: the values "Address" and "Port" under the key
Software\\Halvorn\\Qel\\UCSWin32 of the registry file (--registry FILE, else $QEL_REGISTRY,
else $XDG_CONFIG_HOME/qel/registry, else ~/.config/qel/registry); --host and --port override
them. It connects once, waits until the remote script interpreter (protocol id 2) is
announced, connects the trace monitor, sends the script in one request and reads the answer.
While the monitor is connected qel's console is quiet: the tool writes the trace lines it
receives to its standard error, as the console would. A script that does not load is answered
as failed; the tool then prints the reasons qel traced (its Error lines on "SERI" and "CMDI")
after the result. For a script that loads and then fails, the tool prints the command that
failed (with its attributes, from the channel "CMDI" raised to level 3 while the script runs)
and the Error lines qel traced for it.

Exit code: 0 when the script succeeded, 1 when it failed (or did not load), 2 when the script
file cannot be read or qel could not be reached or did not answer in time. Only the standard
library is used; the byte format is described in docs/serial-protocol.md ("Packets",
"Protocol 0", "The trace monitor", "Remote scripts").
"""

import argparse
import os
import re
import socket
import struct
import sys
import time
import xml.etree.ElementTree as ElementTree

SYNC = 0xA5
END = 0x01
MAX_PAYLOAD = 4096
SCRIPTS = 2  # the remote script interpreter's protocol id
TUNNEL = 89  # the Monitor context inside the Main context
TRACE_RECORDS = 80
MONITOR_COMMANDS = 81
DEFAULT_PORT = 58099
SETTINGS_KEY = "software\\halvorn\\qel\\ucswin32"
# The channels that say why a script does not load.
LOADING_CHANNELS = ("SERI", "CMDI", "CSI")
SYNC_MARKER = "+-*lOgSyNc*-+"


def registry_file(explicit):
    """The registry store qel reads, chosen as qel chooses it."""
    if explicit:
        return explicit, "--registry"
    if os.environ.get("QEL_REGISTRY"):
        return os.environ["QEL_REGISTRY"], "$QEL_REGISTRY"
    if os.environ.get("XDG_CONFIG_HOME"):
        return os.path.join(os.environ["XDG_CONFIG_HOME"], "qel", "registry"), "$XDG_CONFIG_HOME"
    return os.path.join(os.path.expanduser("~"), ".config", "qel", "registry"), "the default registry file"


def unquote(text):
    """The quoted text at the start, and the rest after it (None when there is none)."""
    if not text.startswith('"'):
        return None, text
    out, i = "", 1
    while i < len(text):
        c = text[i]
        if c == '"':
            return out, text[i + 1:]
        if c == "\\" and i + 1 < len(text):
            i += 1
            c = {"n": "\n", "r": "\r"}.get(text[i], text[i])
        out += c
        i += 1
    return None, text


def link_settings(path):
    """(address, port) of the key of the TCP link in the registry file; None where not set."""
    address, port, current = None, None, None
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            lines = file.read().splitlines()
    except OSError:
        return None, None
    for line in lines:
        line = line.strip()
        if len(line) >= 2 and line[0] == "[" and line[-1] == "]":
            current = line[1:-1].lower()
            continue
        if current != SETTINGS_KEY:
            continue
        name, rest = unquote(line)
        if name is None or not rest.startswith("="):
            continue
        value = rest[1:]
        if name.lower() == "port":
            port = int(value[6:], 16) if re.fullmatch(r"dword:[0-9a-fA-F]{1,8}", value) else DEFAULT_PORT
        elif name.lower() == "address":
            text, after = unquote(value)
            address = text if text is not None and after == "" else None
    return address, port


class Link:
    """One connection to qel: messages out as packets, packets in joined into messages."""

    def __init__(self, host, port, deadline):
        self.deadline = deadline
        self.sock = socket.create_connection((host, port), timeout=self.left())
        self.bytes = b""
        self.unfinished = {}  # protocol id -> the packets of a message so far
        self.tunnel = b""  # the Monitor context's byte stream so far
        self.pieces = {}  # Monitor protocol id -> the packets of a message so far

    def left(self):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no answer in time")
        return left

    def send(self, protocol_id, message):
        self.sock.sendall(packets(protocol_id, message))

    def read(self, count):
        while len(self.bytes) < count:
            self.sock.settimeout(self.left())
            data = self.sock.recv(65536)
            if not data:
                raise ConnectionError("qel closed the connection")
            self.bytes += data
        taken, self.bytes = self.bytes[:count], self.bytes[count:]
        return taken

    def receive(self):
        """The next complete message as (protocol id, bytes)."""
        while True:
            sync, protocol_id, flags, length = struct.unpack("<BBBH", self.read(5))
            if sync != SYNC:
                raise ConnectionError("the byte stream lost its packet boundaries")
            self.unfinished[protocol_id] = self.unfinished.get(protocol_id, b"") + self.read(length)
            if flags & END:
                return protocol_id, self.unfinished.pop(protocol_id)

    def wait_for_announcement(self, wanted):
        """Reads until protocol 0 announces the id as open ({1, id})."""
        while True:
            protocol_id, message = self.receive()
            if protocol_id == 0 and any(message[i] == 1 and message[i + 1] == wanted
                                        for i in range(0, len(message) - 1, 2)):
                return

    def next_message(self):
        """The next complete message of either context: (context, protocol id, bytes), the
        context "Main" or "Monitor" (read from the tunnel, id 89)."""
        while True:
            while len(self.tunnel) >= 5:
                sync, protocol_id, flags, length = struct.unpack("<BBBH", self.tunnel[:5])
                if sync != SYNC:
                    raise ConnectionError("the monitor stream lost its packet boundaries")
                if len(self.tunnel) < 5 + length:
                    break
                self.pieces[protocol_id] = self.pieces.get(protocol_id, b"") + self.tunnel[5:5 + length]
                self.tunnel = self.tunnel[5 + length:]
                if flags & END:
                    return "Monitor", protocol_id, self.pieces.pop(protocol_id)
            protocol_id, message = self.receive()
            if protocol_id == TUNNEL:
                self.tunnel += message
            else:
                return "Main", protocol_id, message


def packets(protocol_id, message):
    pieces = [message[i:i + MAX_PAYLOAD] for i in range(0, len(message), MAX_PAYLOAD)] or [b""]
    return b"".join(struct.pack("<BBBH", SYNC, protocol_id, END if i == len(pieces) - 1 else 0, len(piece)) + piece
                    for i, piece in enumerate(pieces))


def request_of(script):
    """The request frame: start tag, the length in 10 characters, the script, end tag."""
    return b"<CSI_Command>" + b"%10d" % len(script) + script + b"</CSI_Command>"


def text_of(quoted):
    """An object XML text: in double quotes, with \\" and \\\\ inside."""
    quoted = quoted.strip()
    if len(quoted) >= 2 and quoted[0] == quoted[-1] == '"':
        quoted = quoted[1:-1]
    return re.sub(r"\\(.)", r"\1", quoted)


def parse_answer(answer):
    """(successful, [(name, value)]) from a "<Response_CSI>" answer."""
    start = b"<Response_CSI>"
    if not answer.startswith(start):
        raise ValueError("not an answer of the script interpreter")
    length = int(answer[len(start):len(start) + 10])
    result = ElementTree.fromstring(answer[len(start) + 10:len(start) + 10 + length])
    successful = text_of(result.findtext("Successful", "")) == "onCmdExecuterSuccessful"
    variables = []
    entries = list(result.find("Variable") if result.find("Variable") is not None else [])
    for key, value in zip(entries[0::2], entries[1::2]):
        variables.append((text_of(key.text or ""), float(value.findtext("VariableValue", "nan"))))
    return successful, variables


# ----- the trace monitor: why a script did not load or failed

ITEM_SIZES = {0: 2, 2: 1, 3: 1, 5: 8, 6: 4, 7: 4, 8: 2, 9: 4, 10: 2}


def items_of(data, at):
    """The items of one trace record from offset at: ([(tag, value)], offset after the end tag)."""
    items = []
    while at < len(data):
        tag = data[at]
        at += 1
        if tag == 11:
            return items, at
        if tag in (1, 4):
            (length,) = struct.unpack_from("<H", data, at)
            items.append((tag, data[at + 2:at + 2 + length].decode("latin-1")))
            at += 2 + length
        elif tag in ITEM_SIZES:
            raw = data[at:at + ITEM_SIZES[tag]]
            form = {0: "<H", 2: "<b", 3: "<B", 5: "<d", 6: "<f", 7: "<i", 8: "<h", 9: "<I", 10: "<H"}[tag]
            value = struct.unpack(form, raw)[0]
            items.append((tag, "%g" % value if tag in (5, 6) else str(value)))
            at += ITEM_SIZES[tag]
        else:
            break
    raise ValueError("a trace record without its end")


def records_of(data):
    """The trace records back to back in the data: [(channel hash, level, category, stamp, text)]."""
    records, at = [], 0
    while at + 10 <= len(data):
        channel, level, category = struct.unpack_from("<IBB", data, at)
        try:
            items, at = items_of(data, at + 10)
        except (ValueError, struct.error):
            break
        if items and items[0][0] == 4:
            try:
                stamp = float(items[0][1])
            except ValueError:
                stamp = 0.0
            records.append((channel, level, category, stamp, "".join(value for _, value in items[1:]).strip()))
    return records


def channel_names(reply):
    """{hash: name} from reply 1 of the trace monitor."""
    names, at = {}, 4
    (length,) = struct.unpack_from("<H", reply, at)
    at += 2 + length
    while at + 4 + 2 <= len(reply):
        (hash_id,) = struct.unpack_from("<I", reply, at)
        (length,) = struct.unpack_from("<H", reply, at + 4)
        names[hash_id] = reply[at + 6:at + 6 + length].decode("latin-1")
        at += 6 + length + 4
    return names


LEVELS = {1: "FatalError", 2: "Error", 3: "Warning", 4: "Info"}
CATEGORIES = ["Default", "In", "Out", "Processing", "Master", "Slave", "Manual", "Hardware"]


class Monitor:
    """The trace monitor on the link. While it is connected qel's console is quiet: the lines
    come here, and the tool writes them to its standard error as the console would."""

    def __init__(self, link):
        self.link = link
        self.names = None  # channel hash -> name, from reply 1
        self.dumped = False  # the trace log sent on connecting has come
        self.errors = []  # (channel, text, line) of the loading channels' Error lines
        self.not_loaded = False
        self.failed = None  # the first command that failed: CMDI's first "failed:" line
        self.alive = False  # the answer of command 8 came
        link.send(TUNNEL, packets(MONITOR_COMMANDS, struct.pack("<I", 0)))  # connect: replies 1 to 3 and the log

    def take(self, protocol_id, message):
        if protocol_id == MONITOR_COMMANDS and message[:4] == struct.pack("<I", 1):
            self.names = channel_names(message)
        elif protocol_id == MONITOR_COMMANDS and message[:4] == struct.pack("<I", 6):
            self.alive = True
        elif protocol_id == TRACE_RECORDS:
            records = records_of(message)
            if not self.dumped or not records or records[0][4] == SYNC_MARKER:
                self.dumped = True
                return  # the dump of the trace log on connecting: what was before
            for channel, level, category, _, text in records:
                self.show(channel, level, category, text)

    def show(self, channel, level, category, text):
        name = (self.names or {}).get(channel, "%08X" % channel)
        kind = next((CATEGORIES[i] for i in range(8) if category & (1 << i)), "Default")
        line = f"{name}/{LEVELS.get(level, level)}/{kind}> {text}"
        if name == "CMDI" and level == 3 and text.startswith("failed:"):
            if self.failed is None:
                self.failed = " ".join(text.split())  # the innermost command first, its containers after it
        elif level > 2 or name not in LOADING_CHANNELS:
            print(line, file=sys.stderr)
        elif name == "CSI" and text.startswith("script not loaded"):
            self.not_loaded = True  # the script's text follows: the reasons came before it
        else:
            self.errors.append((name, text, line))  # the reasons, if it did not load

    def reasons(self, successful):
        """Why the script did not load, or which command failed and why; after a success the
        Error lines go to standard error."""
        if self.not_loaded:
            return [f"{name}: {text}" for name, text, _ in self.errors]
        if not successful:
            return ([f"CMDI: {self.failed}"] if self.failed else []) + [f"{name}: {text}" for name, text, _ in self.errors]
        for _, _, line in self.errors:
            print(line, file=sys.stderr)
        return []

    def show_failed_commands(self):
        """Raises "CMDI", the channel of scripts a tool sends, to level 3: it shows the commands that fail."""
        cmdi = next((hash_id for hash_id, name in (self.names or {}).items() if name == "CMDI"), None)
        if cmdi is not None:
            self.link.send(TUNNEL, packets(MONITOR_COMMANDS, struct.pack("<III", 3, cmdi, 3)))

    def settle(self):
        """Reads the monitor until the answer of an "alive" command: qel carries out monitor
        commands in order, after the lines traced before them, so every line of the script is here."""
        self.alive = False
        self.link.send(TUNNEL, packets(MONITOR_COMMANDS, struct.pack("<I", 8)))
        while not self.alive:
            context, protocol_id, message = self.link.next_message()
            if context == "Monitor":
                self.take(protocol_id, message)

    def wait_connected(self):
        """Reads the monitor until the channel names and the dump of the trace log have come.
        qel answers the first command before it sends the dump and only then sends lines live:
        a line traced in between is in the dump, so the script must wait for it."""
        while self.names is None:
            context, protocol_id, message = self.link.next_message()
            if context == "Monitor":
                self.take(protocol_id, message)
        until = time.monotonic() + 5.0  # no dump while a lost connection is still being handled
        deadline = self.link.deadline
        try:
            while not self.dumped and time.monotonic() < until:
                self.link.deadline = min(deadline, until)
                context, protocol_id, message = self.link.next_message()
                if context == "Monitor":
                    self.take(protocol_id, message)
        except TimeoutError:
            if time.monotonic() >= deadline:
                raise
        finally:
            self.link.deadline = deadline


def main():
    parser = argparse.ArgumentParser(description="Run a command script on a running qel.")
    parser.add_argument("script", help="the script file (XML, <OBJECT> ... </OBJECT>)")
    parser.add_argument("--registry", help="the registry file qel runs with (qel's --registry)")
    parser.add_argument("--host", help="the address to connect to (default: qel's \"Address\", else 127.0.0.1)")
    parser.add_argument("--port", type=int, help="the port (default: qel's \"Port\", else 58099)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds to wait for the answer")
    arguments = parser.parse_args()

    try:
        with open(arguments.script, "rb") as file:
            script = file.read()
    except OSError as error:
        print(f"run_script.py: cannot read the script {arguments.script}: {error.strerror}", file=sys.stderr)
        return 2

    registry, source = registry_file(arguments.registry)
    address, port = link_settings(registry)
    if arguments.port is not None:
        port, origin = arguments.port, "--port"
    elif port is not None:
        origin = f"the registry file {registry} ({source})"
    else:
        port, origin = DEFAULT_PORT, f"the default (no \"Port\" in {registry})"
    host = arguments.host or {None: "127.0.0.1", "0.0.0.0": "127.0.0.1", "::": "::1"}.get(address, address)
    where = f"qel at {host}:{port}"
    if port == 0:
        print(f"{where}: the registry file {registry} lets qel choose a free port; give --port with the port of "
              "qel's line \"qel is up: PC tools connect to ...\"", file=sys.stderr)
        return 2

    deadline = time.monotonic() + arguments.timeout
    try:
        link = Link(host, port, deadline)
    except ConnectionRefusedError:
        print(f"{where}: connection refused: is qel running? Its line \"qel is up: PC tools connect to ...\" names "
              f"the port it listens on; this tool took port {port} from {origin} (--port or --registry choose "
              "another)", file=sys.stderr)
        return 2
    except (OSError, TimeoutError) as error:
        print(f"{where}: cannot connect: {error}; check that qel runs and listens there (its line \"qel is up: "
              f"PC tools connect to ...\"); the port came from {origin}", file=sys.stderr)
        return 2
    try:
        link.wait_for_announcement(SCRIPTS)
        monitor = Monitor(link)
        monitor.wait_connected()
        monitor.show_failed_commands()
        link.send(SCRIPTS, request_of(script))
        while True:
            context, protocol_id, message = link.next_message()
            if context == "Monitor":
                monitor.take(protocol_id, message)
            elif protocol_id == SCRIPTS:
                break
        successful, variables = parse_answer(message)
        if not successful:
            # The answer may come before the monitor's lines of why.
            monitor.settle()
    except TimeoutError:
        print(f"{where}: no answer within {arguments.timeout:g} s (--timeout gives a script more time)", file=sys.stderr)
        return 2
    except OSError as error:
        print(f"{where}: {error}", file=sys.stderr)
        return 2
    reasons = monitor.reasons(successful)

    print("result:", "successful" if successful else "failed")
    for name, value in variables:
        print(f"{name} = {value:g}")
    for reason in reasons:
        print("reason:", reason)
    return 0 if successful else 1


if __name__ == "__main__":
    sys.exit(main())
