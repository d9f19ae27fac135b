#!/usr/bin/env python3
"""Checks of 'pellomar-cli fetch' against pellomar-sample-service on a free loopback port: output
shape, agreement with 'decode' on the same file, messages of failed requests, settings and exit codes."""
import json
import os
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


def run(args, env=None):
    return subprocess.run([CLI] + args, capture_output=True, env=env or ENV, timeout=300)


def fetch(user, date, *extra, env=None):
    r = run(["fetch", "--user", user, "--date", date, *extra], env=env)
    out = json.loads(r.stdout) if r.returncode in (0, 1) and r.stdout else None
    return r, out


service = subprocess.Popen([SERVICE, "--port", "0", "--samples", SAMPLES], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
try:
    port = int(service.stdout.readline())
    BASE = f"http://127.0.0.1:{port}"
    SVC = ["--service", BASE]

    # Summary of a sample day: every store has results and its platform's RTC archive.
    r, out = fetch("20231234", "20240315", "--summary", *SVC)
    check("summary exit", r.returncode == 0, r.stderr)
    check("summary shape", out is not None and list(out) == ["ios", "android"]
          and all(list(out[p]) == ["dv", "sl", "bk"] for p in out), out)
    if out:
        for p, rtc in (("ios", "RTCengine_ios_20231234_20240315.zip"),
                       ("android", "dataandroid_RTC_20231234_20240315.zip")):
            for app in ("dv", "sl", "bk"):
                s = out[p][app]
                check(f"summary {p} {app} keys", list(s) == ["tipStatus", "sessions", "records", "devices", "rtcLogUrl"], s)
                check(f"summary {p} {app} results", s["tipStatus"] == 1 and s["records"] > 0, s)
                check(f"summary {p} {app} rtc", s["rtcLogUrl"] == f"{BASE}/files/20231234/20240315/{rtc}", s)

    # The whole stores equal what 'decode' prints for the downloaded file (the archive), plus rtcLogUrl.
    # The date is typed as the form accepts it.
    r, out = fetch("20239081", "2024-03-16", *SVC)
    check("full exit", r.returncode == 0, r.stderr)
    for p in ("ios", "android"):
        archive = os.path.join(SAMPLES, "20239081", "20240316", f"data{p}_20239081_20240316_{p}.tar.gz")
        d = run(["decode", "--platform", p, "--user", "20239081", archive])
        decoded = json.loads(d.stdout)
        for app in ("dv", "sl", "bk"):
            store = dict(out[p][app]) if out else {}
            rtc = store.pop("rtcLogUrl", None)
            check(f"full {p} {app} equals decode", store == decoded[app])
            check(f"full {p} {app} rtc last", out is not None and list(out[p][app])[-1] == "rtcLogUrl"
                  and rtc.startswith(BASE + "/files/20239081/20240316/"), rtc)

    # Failed requests end with a message on the stores, exit code 0.
    for user, ios_tip, android_tip in (("fault500", "请求失败", "请求失败"),
                                       ("faultNotJson", "日志解析异常", "日志解析异常"),
                                       ("faultEmptyData", "未查询到相关日志", "未查询到相关日志"),
                                       ("faultTruncatedGzip", "加载失败 请重试", "加载失败 请重试"),
                                       ("faultOnlyAndroid", "未查询到相关日志", "未匹配到日志数据")):
        r, out = fetch(user, "20240315", *SVC)
        check(f"{user} exit", r.returncode == 0, r.stderr)
        check(f"{user} quiet stderr", r.stderr == b"", r.stderr)
        if out:
            for p, tip in (("ios", ios_tip), ("android", android_tip)):
                for app in ("dv", "sl", "bk"):
                    s = out[p][app]
                    check(f"{user} {p} {app}", s["tipStatus"] == 2 and s["tipString"] == tip, s)

    # Debug lines only when asked for.
    r, out = fetch("faultDownload404", "20240315", *SVC, env=dict(ENV, PELLOMAR_DEBUG="1"))
    check("debug line", f"url获取data数据出错{BASE}/fault/missing/".encode() in r.stderr, r.stderr)

    # A client outside UTC+8 asks for the same day (the time stamp is 17:00 of its own day).
    r, out = fetch("20231234", "20240315", "--summary", *SVC, env=dict(ENV, TZ="America/New_York"))
    check("other time zone", r.returncode == 0 and all(out[p][a]["tipStatus"] == 1 for p in out for a in out[p]),
          r.stdout[:300])

    # The service address: environment variable, and --service over it.
    r, out = fetch("20231234", "20240315", "--summary", env=dict(ENV, PELLOMAR_LOG_SERVICE=BASE))
    check("env service", r.returncode == 0 and out["ios"]["dv"]["tipStatus"] == 1, r.stderr)
    r, out = fetch("20231234", "20240315", "--summary", *SVC, env=dict(ENV, PELLOMAR_LOG_SERVICE="http://127.0.0.1:1"))
    check("--service over env", r.returncode == 0 and out["android"]["bk"]["tipStatus"] == 1, r.stderr)

    # Bad usage: exit code 2 and one line on stderr, nothing on stdout.
    for name, args, message in (
            ("missing user", ["fetch", "--date", "20240315"] + SVC, "missing --user"),
            ("missing date", ["fetch", "--user", "20231234"] + SVC, "missing --date"),
            ("empty user", ["fetch", "--user", "", "--date", "20240315"] + SVC, "用户ID和日期不能为空"),
            ("bad date", ["fetch", "--user", "1", "--date", "2024/03/15"] + SVC, "日期格式不正确，正确格式为："),
            ("bad deadline", ["fetch", "--user", "1", "--date", "20240315", "--deadline", "x"] + SVC, "--deadline"),
            ("unknown option", ["fetch", "--user", "1", "--date", "20240315", "--nope"], "unknown option")):
        r = run(args)
        check(f"{name} exit", r.returncode == 2, r.returncode)
        check(f"{name} message", message in r.stderr.decode() and r.stderr.decode().count("\n") == 1, r.stderr)
        check(f"{name} no output", r.stdout == b"", r.stdout)
    r = run(["fetch", "--help"])
    check("help", r.returncode == 0 and b"--service" in r.stdout)
finally:
    service.terminate()
    service.wait(timeout=10)

CHECKS.finish()
