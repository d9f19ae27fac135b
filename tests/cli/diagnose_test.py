#!/usr/bin/env python3
"""Checks of 'pellomar-cli diagnose': the findings of a sample day's text (JSON shape, agreement with 'decode'
and 'analyze', the ticket summaries, the planted session's findings as the manifest lists them, exit codes), and
the sweep over a users file against pellomar-sample-service on a free loopback port (one line per user,
statuses, refused lines, progress, flushing, exit codes)."""
import gzip
import json
import os
import re
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Checks  # noqa: E402

CLI, SERVICE, SAMPLES = sys.argv[1], sys.argv[2], sys.argv[3]

CHECKS = Checks()
check = CHECKS.check

config_home = tempfile.TemporaryDirectory()
ENV = dict(os.environ, TZ="Asia/Shanghai", XDG_CONFIG_HOME=config_home.name, HOME=config_home.name)
for var in ("PELLOMAR_DEBUG", "PELLOMAR_LOG_SERVICE"):
    ENV.pop(var, None)

KINDS = ["newLogSession", "background", "heartSilence", "heartFailures", "deviceChange", "logGap", "ircReconnect"]
SEVERITIES = {"alert", "warning", "note"}
APPS = ["dv", "sl", "bk"]
APP_NAMES = {"dv": "Dorvane", "sl": "Strell", "bk": "Belisk"}


def run(args, stdin=None, env=None, timeout=300):
    return subprocess.run([CLI] + args, input=stdin, capture_output=True, env=env or ENV, timeout=timeout)


def day_file(user, date, platform, form="txt"):
    return os.path.join(SAMPLES, user, date, f"data{platform}_{user}_{date}_{platform}.{form}")


def diagnose(path, platform="auto", user="20231234", *extra):
    r = run(["diagnose", "--platform", platform, "--user", user, *extra, path])
    return r, (json.loads(r.stdout, object_pairs_hook=lambda pairs: dict(pairs)) if r.returncode == 0 else None)


IOS_DAY = day_file("20231234", "20240315", "ios")
ANDROID_DAY = day_file("20231234", "20240315", "android")
DAY_TEXTS = {"ios": IOS_DAY, "android": ANDROID_DAY}

# ---- One text: JSON shape and agreement with 'decode' and 'analyze' --------------------------------------
day_findings = {}  # platform -> app -> plan ID -> findings, for the sweep's checks below
for platform, path in DAY_TEXTS.items():
    r, out = diagnose(path)
    check(f"{platform} exit", r.returncode == 0 and r.stderr == b"", (r.returncode, r.stderr))
    if out is None:
        continue
    day_findings[platform] = {app: {p: s["findings"] for p, s in out[app].items()} for app in APPS}
    check(f"{platform} app keys", list(out) == APPS, list(out))
    store = json.loads(run(["decode", "--platform", platform, "--user", "20231234", path]).stdout)
    analyzed = json.loads(run(["analyze", "--platform", platform, "--user", "20231234", path]).stdout)
    for app in APPS:
        sessions = [p for p in store[app]["planDic"] if p != "other"]
        check(f"{platform} {app} sessions in planDic order", list(out[app]) == sessions and sessions,
              (list(out[app]), sessions))
        for plan_id, s in out[app].items():
            name = f"{platform} {app} {plan_id}"
            check(f"{name} keys", list(s) == ["classWindow", "devices", "heartCounts", "findings"], list(s))
            w = s["classWindow"]
            check(f"{name} window", w is None or (list(w) == ["start", "end", "fromClassTime"]
                                                   and w["start"] <= w["end"]), w)
            check(f"{name} devices", s["devices"] == store[app]["planDeviceDic"].get(plan_id, []), s["devices"])
            counts = analyzed[app]["sessions"][plan_id]["counts"]
            check(f"{name} heart counts", list(s["heartCounts"]) == ["foregroundSuccess", "foregroundFailure",
                                                                      "backgroundSuccess", "backgroundFailure"]
                  and s["heartCounts"] == counts, (s["heartCounts"], counts))
            for f in s["findings"]:
                check(f"{name} finding", list(f) == ["kind", "severity", "start", "end", "count", "text"]
                      and f["kind"] in KINDS and f["severity"] in SEVERITIES and f["count"] >= 1 and f["text"]
                      and (f["end"] is None or f["end"] >= f["start"]), f)
            starts = [f["start"] for f in s["findings"]]
            check(f"{name} findings in time order", starts == sorted(starts), starts)

# The planted class's window comes from its class-entry reply: 03/15 20:30-21:20 (UTC+8).
_, ios = diagnose(IOS_DAY, "ios")
planted_window = ios["dv"].get("5551234", {}).get("classWindow") if ios else None
check("planted class window", planted_window == {"start": 1710505800000, "end": 1710508800000,
                                                  "fromClassTime": True}, planted_window)

# Gzip, standard input and the named platform give the same as the plain file with auto.
with tempfile.TemporaryDirectory() as tmp:
    gz = os.path.join(tmp, "day.txt.gz")
    with open(IOS_DAY, "rb") as src, gzip.open(gz, "wb") as dst:
        dst.write(src.read())
    plain = run(["diagnose", "--platform", "auto", "--user", "20231234", IOS_DAY]).stdout
    for name, args, stdin in (("gzip", [gz], None),
                              ("stdin", ["-"], open(IOS_DAY, "rb").read()),
                              ("stdin without FILE", [], open(gz, "rb").read())):
        r = run(["diagnose", "--platform", "ios", "--user", "20231234", *args], stdin=stdin)
        check(f"{name} same output", r.returncode == 0 and r.stdout == plain, (r.returncode, r.stderr))

    # --format text: one ticket summary per session, in the JSON's order, a blank line between two; the
    # findings each lists are the session's warnings and alerts.
    r = run(["diagnose", "--platform", "ios", "--user", "20231234", "--format", "text", IOS_DAY])
    text = r.stdout.decode()
    blocks = text.split("\n\n")
    expected = [(app, p) for app in APPS for p in (ios or {}).get(app, {})]
    check("text exit", r.returncode == 0 and text.endswith("\n") and "\n\n\n" not in text, r.returncode)
    check("text one block per session", len(blocks) == len(expected), (len(blocks), len(expected)))
    for block, (app, plan_id) in zip(blocks, expected):
        lines = block.rstrip("\n").split("\n")
        check(f"text head {plan_id}", lines[0] == f"Pellomar 诊断 · 用户 20231234 · {APP_NAMES[app]} iOS · 场次 {plan_id}",
              lines[0])
        reported = [f for f in ios[app][plan_id]["findings"] if f["severity"] != "note"]
        listed = [line for line in lines if line.startswith("- ")]
        check(f"text findings {plan_id}", [line.split(" ", 2)[2] for line in listed] == [f["text"] for f in reported]
              and (("发现 %d 处：" % len(reported)) in lines if reported else lines[-1] == "未发现异常"), block)
    r = run(["diagnose", "--platform", "ios", "--user", "somebody", "--format", "text", IOS_DAY])
    check("text without sessions", r.returncode == 0 and r.stdout.decode() == "Pellomar 诊断 · 用户 somebody · iOS · 没有场次\n",
          r.stdout)
    r, out = diagnose(IOS_DAY, "ios", "somebody")
    check("json without sessions", out == {"dv": {}, "sl": {}, "bk": {}}, out)

    # Exit codes: 1 when the text cannot be read or decoded, 2 on bad usage; one line on stderr, no output.
    bad_utf8 = os.path.join(tmp, "bad.txt")
    with open(bad_utf8, "wb") as f:
        f.write(b'[{"a":"\xff"}]\n')
    truncated = os.path.join(tmp, "trunc.gz")
    with open(truncated, "wb") as f:
        f.write(open(gz, "rb").read()[:200])
    neither = os.path.join(tmp, "neither.txt")
    with open(neither, "w", encoding="utf-8") as f:
        f.write("[INFO] not a client log\n")
    base = ["diagnose", "--platform", "ios", "--user", "20231234"]
    for name, args, code in (
            ("missing file", base + [os.path.join(tmp, "missing.txt")], 1),
            ("directory", base + [tmp], 1),
            ("not utf-8", base + [bad_utf8], 1),
            ("truncated gzip", base + [truncated], 1),
            ("neither platform", ["diagnose", "--platform", "auto", "--user", "u", neither], 1),
            ("no command options", ["diagnose"], 2),
            ("missing user", ["diagnose", "--platform", "ios", IOS_DAY], 2),
            ("bad platform", ["diagnose", "--platform", "web", "--user", "u", IOS_DAY], 2),
            ("bad format", base + ["--format", "xml", IOS_DAY], 2),
            ("unknown option", base + ["--verbose", IOS_DAY], 2),
            ("two files", base + [IOS_DAY, IOS_DAY], 2),
            ("sweep option without users", base + ["--jobs", "2", IOS_DAY], 2),
            ("file option in the sweep", ["diagnose", "--users", IOS_DAY, "--date", "20240315", "--user", "u"], 2)):
        r = run(args)
        lines = r.stderr.decode().strip().splitlines()
        check(f"exit {name}", r.returncode == code and r.stdout == b"" and len(lines) == 1,
              (r.returncode, r.stdout[:80], lines))

# ---- The planted session: exactly the findings the manifest lists -----------------------------------------
manifest = json.load(open(os.path.join(SAMPLES, "manifest.json"), encoding="utf-8"))
planted_days = [(day, p) for day in manifest["days"] for p in ("ios", "android")
                if day[p].get("plantedFindings")]
check("manifest lists planted findings", planted_days, "no plantedFindings in the manifest")
for day, platform in planted_days:
    listed = day[platform]["plantedFindings"]
    r, out = diagnose(os.path.join(SAMPLES, day[platform]["text"]), platform, day["user"])
    for app, plan_id in dict.fromkeys((f["app"].lower(), f["planId"]) for f in listed):
        want = [{k: f[k] for k in ("kind", "severity", "start", "end", "count", "text")}
                for f in listed if f["app"].lower() == app and f["planId"] == plan_id]
        got = out[app].get(plan_id, {}).get("findings") if out else None
        check(f"planted {day['user']} {day['date']} {platform} {app} {plan_id}", got == want,
              json.dumps({"got": got, "want": want}, ensure_ascii=False))
        check(f"planted {plan_id} every kind", {f["kind"] for f in want} == set(KINDS), want)

# ---- The sweep against the sample service -----------------------------------------------------------------


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def lines_of(stdout):
    text = stdout.decode()
    check("lines end with a line break", text == "" or text.endswith("\n"), text[-80:])
    return [json.loads(line, object_pairs_hook=lambda pairs: dict(pairs)) for line in text.splitlines()]


service = subprocess.Popen([SERVICE, "--port", "0", "--samples", SAMPLES], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
tmp = tempfile.TemporaryDirectory()
try:
    BASE = f"http://127.0.0.1:{int(service.stdout.readline())}"

    def sweep(users_text, *extra, date="20240315", service_url=BASE):
        path = os.path.join(tmp.name, "users.txt")
        with open(path, "wb") as f:
            f.write(users_text.encode())
        return run(["diagnose", "--users", path, "--date", date, "--service", service_url, *extra])

    # A good user, a user without logs, a user whose list request fails (status 500) and one whose downloads
    # break off; a line of two words (line 5), blank lines and a Windows line end.
    users = "20231234\n\n20230000\r\nfault500\n  2023 1234 \n   \nfaultBreak\n"
    r = sweep(users, "--jobs", "2")
    err = r.stderr.decode()
    out = lines_of(r.stdout)
    by_user = {line["user"]: line for line in out}
    check("sweep exit", r.returncode == 0, (r.returncode, err))
    check("sweep one line per user", sorted(line["user"] for line in out) == sorted(
        ["20231234", "20230000", "fault500", "faultBreak"]), [line.get("user") for line in out])
    for line in out:
        head = list(line)[:3]
        check(f"sweep {line['user']} keys", head == ["user", "date", "status"] and line["date"] == "20240315"
              and list(line)[-3:] == APPS
              and all(list(line[app]) == ["ios", "android"] for app in APPS)
              and ("message" in line) == (line["status"] == "error"), list(line))
    check("sweep ok", by_user.get("20231234", {}).get("status") == "ok", by_user.get("20231234"))
    check("sweep no logs", by_user.get("20230000", {}).get("status") == "noLogs"
          and all(by_user["20230000"][app][p] == {} for app in APPS for p in ("ios", "android")),
          by_user.get("20230000"))
    check("sweep list failure", by_user.get("fault500", {}).get("status") == "error"
          and by_user["fault500"]["message"] == "请求失败", by_user.get("fault500"))
    check("sweep download failure", by_user.get("faultBreak", {}).get("status") == "error"
          and by_user["faultBreak"]["message"] == "加载失败 请重试", by_user.get("faultBreak"))
    check("sweep refused line", re.search(r"users\.txt:5: skipped \(more than one word\): \"  2023 1234 \"", err)
          is not None, err)
    check("sweep refused only that line", err.count("skipped") == 1, err)
    progress = re.findall(r"diagnose: (\d+)/(\d+) \((\S+): (\w+)\)", err)
    check("sweep progress", [(int(d), int(t)) for d, t, _, _ in progress] == [(i, 4) for i in range(1, 5)]
          and [u for _, _, u, _ in progress] == [line["user"] for line in out], progress)

    # The good user's counts and times are those 'diagnose' finds in the downloaded texts.
    good = by_user.get("20231234")
    if good and day_findings:
        for app in APPS:
            for platform in ("ios", "android"):
                want = day_findings[platform][app]
                got = good[app][platform]
                check(f"sweep {app} {platform} sessions", list(got) == list(want), (list(got), list(want)))
                for plan_id, findings in want.items():
                    s = got.get(plan_id, {})
                    counts = {k: sum(f["kind"] == k for f in findings) for k in KINDS}
                    check(f"sweep {plan_id} counts", list(s)[:7] == KINDS
                          and {k: s[k] for k in KINDS} == counts, (s, counts))
                    check(f"sweep {plan_id} findings", s.get("findings") == [
                        {k: f[k] for k in ("kind", "severity", "start", "end")} for f in findings], s.get("findings"))

    # Each line is written and flushed when its user is done: the first user's line can be read while the
    # next user's list request still waits (faultSlow answers after 12 s), and survives a kill.
    path = os.path.join(tmp.name, "slow.txt")
    with open(path, "w") as f:
        f.write("20230566\nfaultSlow\n")
    p = subprocess.Popen([CLI, "diagnose", "--users", path, "--date", "20240315", "--service", BASE, "--jobs", "1"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=ENV)
    first = p.stdout.readline()
    still_running = p.poll() is None
    p.kill()
    p.wait()
    rest = p.stdout.read()
    line = json.loads(first) if first.endswith(b"\n") else {}
    check("flushed line before the next user ends", still_running and line.get("user") == "20230566"
          and line.get("status") == "ok" and line["dv"]["ios"] and rest == b"", (still_running, first[:200], rest[:200]))

    # A user still not done at the deadline is an error. With one user in flight the next one waits for it;
    # with two it starts at once and ends first.
    for jobs, order in (("1", ["faultSlow", "20230566"]), ("2", ["20230566", "faultSlow"])):
        r = sweep("faultSlow\n20230566\n", "--deadline", "1", "--jobs", jobs)
        out = lines_of(r.stdout)
        check(f"deadline jobs {jobs}", r.returncode == 0 and [line["user"] for line in out] == order
              and [line["status"] for line in out] == ["error" if u == "faultSlow" else "ok" for u in order]
              and out[order.index("faultSlow")]["message"] == "no final state after 1 s", (r.returncode, out))

    # No service at the address: every user ends in error, exit code 1.
    r = sweep("20231234\n20230566\nfault500\n", "--jobs", "2", service_url=f"http://127.0.0.1:{free_port()}")
    out = lines_of(r.stdout)
    check("unreachable exit", r.returncode == 1, (r.returncode, r.stderr))
    check("unreachable lines", len(out) == 3 and all(line["status"] == "error" and line["message"] for line in out),
          out)
    check("unreachable progress", "3/3" in r.stderr.decode(), r.stderr)

    # Bad usage: exit code 2, one line on stderr, nothing on stdout.
    missing = os.path.join(tmp.name, "missing.txt")
    for name, args, message in (
            ("unreadable users file", ["--users", missing, "--date", "20240315"], "cannot read the users file"),
            ("users file is a folder", ["--users", tmp.name, "--date", "20240315"], "cannot read the users file"),
            ("missing date", ["--users", path], "missing --date"),
            ("bad date", ["--users", path, "--date", "2024/03/15"], "日期格式不正确"),
            ("bad jobs", ["--users", path, "--date", "20240315", "--jobs", "0"], "--jobs"),
            ("bad service", ["--users", path, "--date", "20240315", "--service", "ftp://x"], "--service"),
            ("log file in the sweep", ["--users", path, "--date", "20240315", IOS_DAY], "no log FILE")):
        r = run(["diagnose", *args])
        lines = r.stderr.decode().strip().splitlines()
        check(f"sweep usage {name}", r.returncode == 2 and r.stdout == b"" and len(lines) == 1
              and message in lines[0], (r.returncode, lines))
    # A file without user IDs (an empty part of a split list) is nothing to do.
    r = sweep("\n  \n")
    check("sweep without users", r.returncode == 0 and r.stdout == b"" and b"holds no user ID" in r.stderr,
          (r.returncode, r.stderr))
finally:
    service.terminate()
    service.wait(timeout=10)
    tmp.cleanup()

r = run(["diagnose", "--help"])
check("diagnose help", r.returncode == 0 and all(s in r.stdout for s in (b"--users", b"--jobs", b"Exit codes")),
      r.stdout[:200])
r = run(["--help"])
check("command list", r.returncode == 0 and b"\n  diagnose " in r.stdout, r.stdout)

CHECKS.finish()
