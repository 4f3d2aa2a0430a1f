#!/usr/bin/env python3
"""A small PC tool for qel: runs a command script on the running machine and prints
whether it succeeded and the values of its variables.

    python3 docs/examples/run_script.py docs/examples/hello.xml
    python3 docs/examples/run_script.py --port 46003 --timeout 60 my-script.xml

It finds qel's address and port as qel does: the values "Address" and "Port" under the key
Software\\Halvorn\\Qel\\UCSWin32 of the registry file (--registry FILE, else $QEL_REGISTRY,
else $XDG_CONFIG_HOME/qel/registry, else ~/.config/qel/registry); --host and --port override
them. It connects once, waits until the remote script interpreter (protocol id 2) is
announced, sends the script in one request and reads the one answer. When a script is
answered as failed without variables (it did not load), the tool reads the reason from qel's
trace log through the trace monitor and prints it.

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
        self.monitor = []  # complete Monitor messages not taken yet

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

    def receive_monitor(self):
        """The next complete message of the Monitor context, read from the tunnel."""
        pieces = {}
        while True:
            while len(self.tunnel) >= 5:
                sync, protocol_id, flags, length = struct.unpack("<BBBH", self.tunnel[:5])
                if sync != SYNC:
                    raise ConnectionError("the monitor stream lost its packet boundaries")
                if len(self.tunnel) < 5 + length:
                    break
                pieces[protocol_id] = pieces.get(protocol_id, b"") + self.tunnel[5:5 + length]
                self.tunnel = self.tunnel[5 + length:]
                if flags & END:
                    return protocol_id, pieces.pop(protocol_id)
            protocol_id, message = self.receive()
            if protocol_id == TUNNEL:
                self.tunnel += message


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


# ----- the trace monitor: why a script did not load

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


def records_of(dump):
    """The records of a dump of the trace log: [(channel hash, level, stamp, text)]."""
    records, at = [], 0
    while at + 10 <= len(dump):
        channel, level = struct.unpack_from("<IB", dump, at)
        try:
            items, at = items_of(dump, at + 10)
        except (ValueError, struct.error):
            break
        if items and items[0][0] == 4:
            try:
                stamp = float(items[0][1])
            except ValueError:
                stamp = 0.0
            records.append((channel, level, stamp, "".join(value for _, value in items[1:]).strip()))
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


def reasons_of_failure(link):
    """The Error lines that qel traced last while loading a script, from its trace log."""
    link.send(TUNNEL, packets(MONITOR_COMMANDS, struct.pack("<I", 0)))  # connect: the log, then replies 1 to 3
    dump, names = b"", None
    while names is None:
        protocol_id, message = link.receive_monitor()
        if protocol_id == TRACE_RECORDS and not dump:
            dump = message
        elif protocol_id == MONITOR_COMMANDS and message[:4] == struct.pack("<I", 1):
            names = channel_names(message)
    wanted = {hash_id for hash_id, name in names.items() if name in LOADING_CHANNELS}
    errors = [r for r in records_of(dump) if r[0] in wanted and 1 <= r[1] <= 2]
    if not errors:
        return []
    # The last burst: the newest line and those of the same second before it.
    last = errors[-1][2]
    burst = []
    for record in reversed(errors):
        if not last - 1.0 <= record[2] <= last:
            break
        burst.append(record)
    return [f"{names[r[0]]}: {r[3]}" for r in reversed(burst)]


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
        link.send(SCRIPTS, request_of(script))
        while True:
            protocol_id, message = link.receive()
            if protocol_id == SCRIPTS:
                break
        successful, variables = parse_answer(message)
        reasons = [] if successful or variables else reasons_of_failure(link)
    except TimeoutError:
        print(f"{where}: no answer within {arguments.timeout:g} s (--timeout gives a script more time)", file=sys.stderr)
        return 2
    except OSError as error:
        print(f"{where}: {error}", file=sys.stderr)
        return 2

    print("result:", "successful" if successful else "failed")
    for name, value in variables:
        print(f"{name} = {value:g}")
    for reason in reasons:
        print("reason:", reason)
    return 0 if successful else 1


if __name__ == "__main__":
    sys.exit(main())
