#!/usr/bin/env python3
"""Prints what Python's email package reads from each mail file named on the command
line: the address and subject headers, then every leaf part with its type, file name
and payload (text decoded when its charset is known, else the bytes in hex)."""
import codecs
import email
import email.policy
import json
import sys


def payload_of(part):
    data = part.get_payload(decode=True) or b""
    charset = part.get_content_charset()
    if part.get_content_maintype() == "text" and charset:
        try:
            codecs.lookup(charset)
            return {"text": data.decode(charset)}
        except (LookupError, UnicodeDecodeError):
            pass
    return {"hex": data.hex()}


def describe(path):
    with open(path, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    headers = {}
    for name in ("From", "To", "Cc", "Subject", "Date"):
        value = message.get(name)
        if value is not None:
            headers[name] = str(value)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        parts.append({"type": part.get_content_type(), "filename": part.get_filename(), **payload_of(part)})
    return {"headers": headers, "parts": parts,
            "subject_cp932": message.get("Subject", "").encode("cp932", "replace").hex()}


if __name__ == "__main__":
    for path in sys.argv[1:]:
        print(json.dumps(describe(path), sort_keys=True, ensure_ascii=True))
