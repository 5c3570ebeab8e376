#!/usr/bin/env python3
"""The refusals of the received mails as an application meets them in the emulator program
(offscreen, installed with -direct as an extended application in the Trusted third-party
domain, every option pack on): each IOException that a mail's subject, body, attachment
name or attachment data gives says what was wrong and where (the mail, which part, which
header field). The mails are made with Python's email package: a few broken on purpose,
each with the refusal it must give, and some 600 mutated ones (cut short at every few
bytes of the attachment parts, bytes flipped, header fields dropped or their names cut).

    mail_refusal_test.py BIN_DIR JAR X11_DIR

JAR holds MailRefusalMidlet; X11_DIR holds x11_emulator.py, which runs the program.
"""
import datetime
import email.encoders
import email.utils
import os
import random
import re
import shutil
import sys
import tempfile
import unittest
from email import policy
from email.mime.base import MIMEBase
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

BIN = JAR = None
x11_emulator = None
JST = datetime.timezone(datetime.timedelta(hours=9))
START = datetime.datetime(2025, 1, 1, 9, 0, 0, tzinfo=JST)
PICTURE = bytes(range(256)) * 2


def attachment(maintype, subtype, filename, data, encoding="base64"):
    """An attachment part whose header fields come in this order: Content-Type,
    Content-Disposition, Content-Transfer-Encoding."""
    part = MIMEBase(maintype, subtype)
    del part["MIME-Version"]
    part.add_header("Content-Disposition", "attachment", filename=filename)
    part.set_payload(data)
    if encoding == "base64":
        email.encoders.encode_base64(part)
    return part


def mail(sender, *attachments, boundary="BOUNDARY"):
    """A mail from `sender` with a text part and the attachments, as bytes (CR LF)."""
    message = MIMEMultipart("mixed", boundary=boundary)
    message["From"] = sender
    message["To"] = "me@example.jp"
    message["Subject"] = "from " + sender
    message.attach(MIMEText("body of the mail from %s\n" % sender, "plain", "us-ascii"))
    for part in attachments:
        message.attach(part)
    return message.as_bytes(policy=policy.SMTP)


def picture_mail(sender):
    return mail(sender, attachment("image", "png", "cat.png", PICTURE),
                attachment("application", "octet-stream", "data.bin", b"second part data " * 20))


def raw_attachment(sender, headers, body):
    """A mail whose one attachment part is written as it stands: headers and body bytes."""
    text = mail(sender, attachment("image", "png", "placeholder.png", b"x"))
    start = text.index(b"--BOUNDARY\r\nContent-Type: image/png")
    return text[:start] + b"--BOUNDARY\r\n" + headers + b"\r\n\r\n" + body + b"\r\n--BOUNDARY--\r\n"


def cut_inside(text, marker):
    """The mail cut short right after marker (the first one in an attachment part)."""
    at = text.index(b"Content-Type: image/png")
    return text[:text.index(marker, at) + len(marker)]


def mail_words(n):
    return "received mail %d (%s)" % (n - 1, file_name(n))


def file_name(n):
    return (START + datetime.timedelta(minutes=n)).strftime("%Y%m%d%H%M%S") + ".emn"


def designed():
    """(sender, mail bytes, {what: refusal}) of the mails broken on purpose; the refusal
    begins with the mail's own words, filled in when the mail's place is known."""
    iso_text = b'Content-Type: text/plain; charset="iso-2022-jp"\r\n' \
               b'Content-Disposition: attachment; filename="note.txt"\r\nContent-Transfer-Encoding: 7bit'
    flipped = picture_mail("flip@example.jp")
    header_end = flipped.index(b"\r\n\r\n", flipped.index(b'filename="cat.png"'))
    flipped = flipped[:header_end] + b"\r\n\xaf\r\n" + flipped[header_end + 4:]
    return [
        ("cut@example.jp", cut_inside(picture_mail("cut@example.jp"), b"Content-Transfer-Encod"),
         {"data 1": ': attachment 1 "cat.png" (part 2 of 2) has no data: no empty line follows its header fields, '
                    'the last of which is the line "Content-Transfer-Encod", so it has no body',
          "name 2": " has 1 attachment: there is no attachment 2"}),
        ("flip@example.jp", flipped,
         {"data 1": ': attachment 1 "cat.png" (part 2 of 3) has no data: no empty line ends its header fields, so '
                    'it has no body: the line "\\xAF" after its Content-Transfer-Encoding header is no header field '
                    '(it has no colon)'}),
        ("base64@example.jp", raw_attachment(
            "base64@example.jp", b'Content-Type: image/png\r\nContent-Disposition: attachment; filename="bad.png"'
            b'\r\nContent-Transfer-Encoding: base64', b"!!!!\r\n!!!!"),
         {"data 1": ': attachment 1 "bad.png" (part 2 of 2) has no data: its base64 body (Content-Transfer-Encoding: '
                    'base64) does not decode: it holds no base64 character: the first byte, "!" at line 1, column 1 '
                    'of the body, is none'}),
        ("qp@example.jp", raw_attachment(
            "qp@example.jp", b'Content-Type: text/plain\r\nContent-Disposition: attachment; '
            b'filename="bad.txt"\r\nContent-Transfer-Encoding: quoted-printable', b"=ZZ"),
         {"data 1": ': attachment 1 "bad.txt" (part 2 of 2) has no data: its quoted-printable body '
                    '(Content-Transfer-Encoding: quoted-printable) does not decode: the escape "=ZZ" at line 1, '
                    'column 1 of the body is no "=XX" of two hex digits'}),
        ("empty@example.jp", raw_attachment(
            "empty@example.jp", b'Content-Type: image/png\r\nContent-Disposition: attachment; filename="none.png"'
            b'\r\nContent-Transfer-Encoding: base64', b""),
         {"data 1": ': attachment 1 "none.png" (part 2 of 2) has no data: its body is empty'}),
        ("iso@example.jp", raw_attachment("iso@example.jp", iso_text, b"\x1b$B\xff\xfe\x1b(B"),
         {"data 1": ': attachment 1 "note.txt" (part 2 of 2) has no data: its text does not convert from the '
                    'charset "iso-2022-jp" of its Content-Type header: it is no ISO-2022-JP text'}),
        ("deleted@example.jp", picture_mail("deleted@example.jp"),
         {"subject": None}),  # filled in: the mail is deleted before it is read
    ]


def mutated(seed=94):
    """Some 600 mutations of one picture mail."""
    rnd = random.Random(seed)
    text = picture_mail("mutant@example.jp")
    first = text.index(b"Content-Type: image/png")
    mails = [text[:cut] for cut in range(first, len(text), 4)]
    for _ in range(150):
        flipped = bytearray(text)
        for _ in range(rnd.randint(1, 4)):
            flipped[rnd.randrange(first, len(flipped))] = rnd.randrange(0x80, 0x100)
        mails.append(bytes(flipped))
    for name in (b"Content-Type", b"Content-Disposition", b"Content-Transfer-Encoding"):
        for keep in range(1, len(name)):
            mails.append(text.replace(b"\r\n" + name + b":", b"\r\n" + name[:keep] + b":"))
            mails.append(text.replace(b"\r\n" + name + b":", b"\r\n" + name[:keep]))
    return mails


# What a refusal says, one of these: the mail (and which part, which header field) and the rule.
KNOWN = [
    re.compile(r'^received mail \d+ \(\d{14}\.emn\) has \d+ attachments?: there is no attachment \d+$'),
    re.compile(r'^received mail \d+ \(\d{14}\.emn\): attachment \d+ ".*" \(part \d+ of \d+\) has no data: '
               r'(its body is empty|no empty line follows its header fields, the last of which is the line ".*", '
               r'so it has no body|no empty line ends its header fields, so it has no body: the line ".*" '
               r'(after its [\w-]+ header )?is no header field \(it has no colon\)|its (base64|quoted-printable) '
               r'body \(Content-Transfer-Encoding: [\w-]+\) does not decode: .+|its text does not convert .+)$'),
    re.compile(r'^received mail \d+ \(\d{14}\.emn\): the file name of attachment \d+ \(part \d+ of \d+\), the '
               r'filename parameter of its Content-Disposition header, does not convert from Shift_JIS to UTF-16 '
               r'\(\d+ bytes\)$'),
]


def answers(log):
    """{sender: {what: ("read", value) or ("refused", message)}} from the MIDlet's lines."""
    found = {}
    for line in log.replace("\r\n", "\n").split("\n"):
        read = re.match(r"read (\S+): (subject|body|(?:name|data) \d+) ?(.*)$", line)
        refused = re.match(r"refused (\S+) (subject|body|(?:name|data) \d+): (.*)$", line)
        if read:
            found.setdefault(read.group(1), {})[read.group(2)] = ("read", read.group(3))
        elif refused:
            found.setdefault(refused.group(1), {})[refused.group(2)] = ("refused", refused.group(3))
    return found


class MailRefusals(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="mail_refusal_")
        self.emulator = x11_emulator.Emulator(BIN, x11_emulator.Offscreen(), self.work)
        self.emulator.use_test_project(os.path.join(BIN, "tests", "quor_test_project"), "all-packs", "trusted")
        self.received = os.path.join(self.emulator.program, "resource", "mail", "ibox")
        os.makedirs(self.received, exist_ok=True)

    def tearDown(self):
        self.emulator.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def store(self, mails):
        """Writes the mails (sender, bytes) into the received box, one a minute from START:
        their file names and Date fields, so that the n-th (from 1) is received mail n - 1."""
        for n, (sender, text) in enumerate(mails, 1):
            date = email.utils.format_datetime(START + datetime.timedelta(minutes=n)).encode()
            text = text.replace(b"From: " + sender.encode() + b"\r\n",
                                b"From: " + sender.encode() + b"\r\nDate: " + date + b"\r\n", 1)
            with open(os.path.join(self.received, file_name(n)), "wb") as f:
                f.write(text)

    def test_each_refusal_says_what_was_wrong_and_where(self):
        cases = designed()
        bulk = [("m%04d@example.jp" % i, text.replace(b"mutant@example.jp", b"m%04d@example.jp" % i))
                for i, text in enumerate(mutated())]
        self.store([(sender, text) for sender, text, _ in cases] + bulk)
        jad = x11_emulator.write_descriptor(self.work, JAR, "MailRefusal", "Quor", "1.0", "MailRefusalMidlet",
                                            "MIDqlet-API: NXCL\n")
        self.emulator.start("-direct", jad)
        self.assertTrue(self.emulator.wait_log("done", 240), self.emulator.log()[-3000:] + self.emulator.stderr())
        log = self.emulator.log()
        self.assertIn("mails %d" % (len(cases) + len(bulk)), log)
        found = answers(log)

        for n, (sender, _, expected) in enumerate(cases, 1):
            for what, refusal in expected.items():
                if refusal is None:
                    refusal = "received mail %d is not in the box: it was deleted, or its file has gone from the " \
                              "folder" % (n - 1)
                else:
                    refusal = mail_words(n) + refusal
                self.assertEqual(found.get(sender, {}).get(what), ("refused", refusal), sender + " " + what)

        refusals = [(sender, what, answer[1]) for sender, whats in found.items() for what, answer in whats.items()
                    if answer[0] == "refused"]
        unexplained = [r for r in refusals if not any(rule.match(r[2]) for rule in KNOWN)
                       and "deleted@" not in r[0]]
        self.assertEqual(unexplained, [], "refusals that do not say what was wrong and where")
        # The mutations reach the refusals inside the attachments, not only the one past the last.
        within = [r for r in refusals if r[0].startswith("m") and "there is no attachment" not in r[2]]
        self.assertGreater(len(within), 10, within)
        print("%d mails, %d refusals, %d of them inside an attachment" % (len(found), len(refusals), len(within)))


if __name__ == "__main__":
    BIN, JAR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sys.path.insert(0, os.path.abspath(sys.argv[3]))
    import x11_emulator  # noqa: E402
    unittest.main(argv=sys.argv[:1], verbosity=2)
