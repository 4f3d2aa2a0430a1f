#!/usr/bin/env python3
"""A small PC tool for qel: runs a command script on the running machine and prints
whether it succeeded and the values of its variables.

    python3 docs/examples/run_script.py docs/examples/hello.xml
    python3 docs/examples/run_script.py --port 46003 --timeout 60 my-script.xml

It connects to qel's TCP port, waits until the remote script interpreter (protocol id 2) is
announced, sends the script in one request and reads the one answer. Exit code: 0 when the
script succeeded, 1 when it failed (or did not load), 2 when qel could not be reached or did
not answer in time. Only the standard library is used; the byte format is described in
docs/serial-protocol.md ("Packets", "Protocol 0", "Remote scripts").
"""

import argparse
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


class Link:
    """One connection to qel: messages out as packets, packets in joined into messages."""

    def __init__(self, host, port, deadline):
        self.deadline = deadline
        self.sock = socket.create_connection((host, port), timeout=self.left())
        self.bytes = b""
        self.unfinished = {}  # protocol id -> the packets of a message so far

    def left(self):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no answer in time")
        return left

    def send(self, protocol_id, message):
        pieces = [message[i:i + MAX_PAYLOAD] for i in range(0, len(message), MAX_PAYLOAD)] or [b""]
        for i, piece in enumerate(pieces):
            flags = END if i == len(pieces) - 1 else 0
            self.sock.sendall(struct.pack("<BBBH", SYNC, protocol_id, flags, len(piece)) + piece)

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


def main():
    parser = argparse.ArgumentParser(description="Run a command script on a running qel.")
    parser.add_argument("script", help="the script file (XML, <OBJECT> ... </OBJECT>)")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=58099)
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds to wait for connecting and the answer")
    arguments = parser.parse_args()

    with open(arguments.script, "rb") as file:
        script = file.read()
    deadline = time.monotonic() + arguments.timeout
    try:
        while True:
            try:
                link = Link(arguments.host, arguments.port, deadline)
                break
            except ConnectionRefusedError:  # qel is still starting
                if time.monotonic() + 0.2 >= deadline:
                    raise
                time.sleep(0.2)
        link.wait_for_announcement(SCRIPTS)
        link.send(SCRIPTS, request_of(script))
        while True:
            protocol_id, message = link.receive()
            if protocol_id == SCRIPTS:
                break
    except (OSError, TimeoutError) as error:
        print(f"qel at {arguments.host}:{arguments.port}: {error}", file=sys.stderr)
        return 2

    successful, variables = parse_answer(message)
    print("result:", "successful" if successful else "failed")
    for name, value in variables:
        print(f"{name} = {value:g}")
    return 0 if successful else 1


if __name__ == "__main__":
    sys.exit(main())
