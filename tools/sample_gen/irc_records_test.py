#!/usr/bin/env python3
"""Checks pellomar-sample-gen --irc-records through the real decoder: the busy class's "IRC" folder holds
exactly the asked number of records, at ascending times, with the search word in about one in a hundred.

    irc_records_test.py PELLOMAR_SAMPLE_GEN PELLOMAR_CLI
"""
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "cli"))
from checks import Checks  # noqa: E402

GEN = sys.argv[1]
CLI = sys.argv[2]
ENV = dict(os.environ, TZ="Asia/Shanghai")
ENV.pop("PELLOMAR_DEBUG", None)
USER = "20231234"
WORD = "reconnect"

CHECKS = Checks()
check = CHECKS.check


def generate(path, platform, *extra):
    r = subprocess.run([GEN, "--platform", platform, "--seed", "3", "--size", "200K", "-o", path] + list(extra),
                       capture_output=True, text=True, timeout=60)
    check(f"{platform} {extra} generates", r.returncode == 0, r.stderr)
    return r.stderr


def decode(path, platform):
    r = subprocess.run([CLI, "decode", "--platform", platform, "--user", USER, path], capture_output=True,
                       env=ENV, timeout=60)
    check(f"{platform} decodes", r.returncode == 0, r.stderr)
    return json.loads(r.stdout)


def busy_class(summary):
    """The plan ID and summary line of the class the generator reports with IRC records."""
    lines = [line for line in summary.splitlines() if line.endswith(" IRC records")]
    if len(lines) != 1:
        return None, summary
    return lines[0].split()[1], lines[0]


def irc_folders(store):
    return {(app, plan): folders["IRC"] for app in ("dv", "sl", "bk")
            for plan, folders in store[app]["planDic"].items() if "IRC" in folders}


with tempfile.TemporaryDirectory() as tmp:
    for platform in ("ios", "android"):
        busy = os.path.join(tmp, f"{platform}-busy.txt")
        plain = os.path.join(tmp, f"{platform}-plain.txt")
        n = 2000
        plan, line = busy_class(generate(busy, platform, "--irc-records", str(n)))
        check(f"{platform} summary names one busy class", plan is not None, line)
        check(f"{platform} busy class is live", plan is not None and " playback" not in line, line)
        store = decode(busy, platform)
        irc = irc_folders(store)
        records = irc.get(("dv", plan), [])
        check(f"{platform} IRC folder holds exactly {n}", len(records) == n, len(records))
        others = [len(v) for k, v in irc.items() if k != ("dv", plan)]
        check(f"{platform} other classes keep a normal IRC folder", others and max(others) < 200, others)

        times = [r["clits"] for r in records]
        check(f"{platform} ascending times", times == sorted(times))
        texts = [r["text"] for r in records]
        found = [t for t in texts if WORD in t.lower()]
        check(f"{platform} about 1% hold the search word", n * 9 // 1000 <= len(found) <= n * 12 // 1000,
              len(found))
        check(f"{platform} some only in upper case", any(WORD not in t and WORD.upper() in t for t in found))
        attachments = [r["attachment"] for r in records]
        chinese = sum(1 for a in attachments if re.search("[\u4e00-\u9fff]", a))
        check(f"{platform} mostly Chinese text", chinese > n // 2, chinese)
        loud = sum(1 for a in attachments if re.search(r"\b(OK|GOOD JOB|YES|LOL|NICE|I GOT IT|WOW|OMG)\b", a))
        check(f"{platform} a few upper-case words", 0 < loud < n // 10, loud)
        check(f"{platform} both IRC events kinds", {r["eventId"] for r in records} >= (
            {"DVIrcReceiveMessage", "DVIrcSendMessage", "DVIrcReconnect", "DVIrcConnectStart"} if platform == "ios"
            else {"irc_receive_msg", "irc_send_msg", "irc_reconnect", "irc_connect_start"}))

        # Same arguments, same bytes.
        again = os.path.join(tmp, f"{platform}-again.txt")
        generate(again, platform, "--irc-records", str(n))
        with open(busy, "rb") as a, open(again, "rb") as b:
            check(f"{platform} deterministic", a.read() == b.read())

        # --size still sizes the rest of the day: the other apps keep their records.
        generate(plain, platform)
        without = decode(plain, platform)
        for app in ("sl", "bk"):
            def count(s):
                return sum(len(v) for folders in s[app]["planDic"].values() for v in folders.values())
            a, b = count(without), count(store)
            check(f"{platform} {app} records unchanged by the busy class", abs(a - b) * 10 < a, (a, b))

        # Fewer records than the class writes in any case: its interactions give way.
        few = os.path.join(tmp, f"{platform}-few.txt")
        plan3, line3 = busy_class(generate(few, platform, "--irc-records", "3"))
        got = len(irc_folders(decode(few, platform)).get(("dv", plan3), []))
        check(f"{platform} three IRC records", got == 3, (got, line3))

    for bad in (["--platform", "ios", "--irc-records", "2", "-o", os.path.join(tmp, "x")],
                ["--platform", "ios", "--irc-records", "20000001", "-o", os.path.join(tmp, "x")],
                ["--bundle", os.path.join(tmp, "bundle"), "--irc-records", "100"]):
        r = subprocess.run([GEN] + bad, capture_output=True, timeout=60)
        check(f"refused {bad[-2:]}", r.returncode == 2 and b"irc-records" in r.stderr, r.stderr)

CHECKS.finish()
