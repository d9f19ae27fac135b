#!/usr/bin/env python3
"""Golden checks of the pellomar-cli command line: output shape, exit codes, input handling."""
import gzip
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Checks  # noqa: E402

CLI = sys.argv[1]
FIXTURES = sys.argv[2]
CONFIG = os.path.join(FIXTURES, "config")
ENV = dict(os.environ, TZ="Asia/Shanghai")
ENV.pop("PELLOMAR_DEBUG", None)

CHECKS = Checks()
check = CHECKS.check


def run(args, stdin=None, env=None):
    return subprocess.run([CLI] + args, input=stdin, capture_output=True, env=env or ENV, timeout=120)


def android_line(entries):
    return "{" + ",".join(f'"s_l{i + 1}":"{e}"' for i, e in enumerate(entries)) + "}"


DV_NET = ('{"appid":"1305801","userid":"u1","sessid":"s1","clits":1710468000000,"devicename":"Pixel 7",'
          '"data":{"devicename":"Pixel 7","systemVersion":"14","version":"5.2","subversion":"5.2.1",'
          '"eventid":"debug_http_response_log_v1","pageid":"LivePage","logtype":"pmSuccess",'
          '"url":"https://api.example/v1/student/classroom/plan/enter","rq_hr_param":"{\\"token\\":\\"t\\"}",'
          '"rq_param_json":"{\\"planId\\":1001,\\"ratio\\":2.0,\\"isSuspend\\":\\"0\\"}","result":"{\\"code\\":0}"}}')
DV_IRC = ('{"appid":"1305801","userid":"u1","sessid":"s1","clits":1710468001000,'
          '"data":{"devicename":"Pixel 7","systemVersion":"14","version":"5.2","subversion":"5.2.1",'
          '"eventid":"irc_message_receive","liveid":"1001","attachment":"老师：你好"}}')
SL_IRC = ('{"appid":"1005538","userid":"u1","sessid":"s2","clits":1710468002000,'
          '"data":{"devicename":"Mi","eventid":"irc_message_receive","attachment":"hi"}}')
ANDROID_TEXT = android_line([DV_NET, DV_IRC, SL_IRC]) + "\n"

with tempfile.TemporaryDirectory() as tmp:
    plain = os.path.join(tmp, "dataandroid_android.txt")
    with open(plain, "w", encoding="utf-8") as f:
        f.write(ANDROID_TEXT)
    gz = os.path.join(tmp, "dataandroid_android.txt.gz")
    with gzip.open(gz, "wb") as f:
        f.write(ANDROID_TEXT.encode())

    # Full output: keys, order of record fields, kinds of params.
    r = run(["decode", "--platform", "android", "--user", "u1", "--config-dir", CONFIG, plain])
    check("decode exit", r.returncode == 0, r.stderr)
    check("decode quiet stderr", r.stderr == b"", r.stderr)
    out = json.loads(r.stdout, object_pairs_hook=lambda pairs: pairs)
    check("app keys in order", [k for k, _ in out] == ["dv", "sl", "bk"])
    data = json.loads(r.stdout)
    dv = data["dv"]
    check("store keys", list(dv.keys()) == ["tipStatus", "tipString", "parseStarted", "userId", "deviceInfoArr",
                                            "planDeviceDic", "planDic"], list(dv.keys()))
    check("dv results", dv["tipStatus"] == 1 and dv["parseStarted"] and dv["userId"] == "u1")
    check("session order", list(dv["planDic"].keys()) == ["1001"], list(dv["planDic"].keys()))
    net = dv["planDic"]["1001"]["HTTP请求"][0]
    check("record field order", list(net.keys()) == [
        "label", "eventId", "attachment", "attachmentTemp", "deviceMode", "sessionId", "folderName", "isForeground",
        "isPlayback", "clits", "deviceType", "logtype", "url", "response", "params", "timeString", "text"], list(net.keys()))
    check("params kinds kept", '"params":{"planId":1001,"ratio":2.0,"isSuspend":"0"}' in r.stdout.decode(), "")
    check("time string local", net["timeString"] == "2024-03-15 10:00:00", net["timeString"])
    check("text form", net["text"].startswith("2024-03-15 10:00:00|sid:s1|前台:1|设备:| debug_http_response_log_v1 : 请求成功; "),
          net["text"])
    check("device line", dv["deviceInfoArr"] == ["2024-03-15 10:00:00 设备型号:Pixel 7  系统:14  系统版本:14  APP版本:5.2  用户ID:u1"],
          dv["deviceInfoArr"])
    check("device description", dv["planDeviceDic"] == {"1001": ["Pixel 7 (14 14) app版本5.2.1"]}, dv["planDeviceDic"])
    check("bk no match", data["bk"]["tipStatus"] == 2 and data["bk"]["tipString"] == "未匹配到日志数据")

    # Summary; stdin and gzip give the same.
    r = run(["decode", "--summary", "--platform", "android", "--user", "u1", "--config-dir", CONFIG, gz])
    s = json.loads(r.stdout)
    check("summary", s == {"dv": {"tipStatus": 1, "sessions": ["1001"], "records": 2, "devices": 1},
                           "sl": {"tipStatus": 1, "sessions": [], "records": 1, "devices": 1},
                           "bk": {"tipStatus": 2, "sessions": [], "records": 0, "devices": 0}}, s)
    r2 = run(["decode", "--summary", "--platform", "android", "--user", "u1", "--config-dir", CONFIG, "-"],
             stdin=ANDROID_TEXT.encode())
    check("stdin same as file", r2.stdout == r.stdout)
    r3 = run(["decode", "--summary", "--platform", "android", "--user", "u1", "--config-dir", CONFIG],
             stdin=open(gz, "rb").read())
    check("gzip stdin same", r3.stdout == r.stdout)

    # --platform auto reads the platform from the text, gzipped or not, and
    # gives what the named platform gives.
    r4 = run(["decode", "--summary", "--platform", "auto", "--user", "u1", "--config-dir", CONFIG, gz])
    check("auto finds android", r4.returncode == 0 and r4.stdout == r.stdout, (r4.returncode, r4.stderr))

    # Nothing matched is still a success.
    r = run(["decode", "--summary", "--platform", "ios", "--user", "nobody", plain])
    check("no match exit 0", r.returncode == 0 and json.loads(r.stdout)["dv"]["tipStatus"] == 2)

    # Debug lines only on request, on stderr.
    r = run(["decode", "--summary", "--platform", "android", "--user", "u1", plain], env=dict(ENV, PELLOMAR_DEBUG="1"))
    err = r.stderr.decode()
    check("debug lines", "logParse,Dorvane数据解析开始 时间==>:" in err and "Dorvane用户Android 日志解析完成 共3条" in err, err)
    check("debug keeps stdout json", json.loads(r.stdout)["dv"]["tipStatus"] == 1)

    # Bad usage and unreadable input: exit 2, one line on stderr, nothing on stdout.
    bad_utf8 = os.path.join(tmp, "bad.txt")
    with open(bad_utf8, "wb") as f:
        f.write(b'[{"a":"\xff"}]')
    truncated = os.path.join(tmp, "trunc.gz")
    with open(truncated, "wb") as f:
        f.write(open(gz, "rb").read()[:40])
    both = os.path.join(tmp, "both.txt")
    with open(both, "w", encoding="utf-8") as f:
        f.write(ANDROID_TEXT + '[{"userid":"u1","clientid":"quality"}]\n')
    neither = os.path.join(tmp, "neither.txt")
    with open(neither, "w", encoding="utf-8") as f:
        f.write("[INFO] not a log of ours\n")
    cases = [
        ([], "no command"),
        (["decode", "--platform", "auto", "--user", "u1", both], "auto on both platforms"),
        (["decode", "--platform", "auto", "--user", "u1", neither], "auto on neither platform"),
        (["frobnicate"], "unknown command"),
        (["decode", "--user", "u1", plain], "missing platform"),
        (["decode", "--platform", "windows", "--user", "u1", plain], "bad platform"),
        (["decode", "--platform", "ios", plain], "missing user"),
        (["decode", "--platform", "ios", "--user", "u1", "--bogus", plain], "unknown option"),
        (["decode", "--platform", "ios", "--user", "u1", os.path.join(tmp, "missing.txt")], "missing file"),
        (["decode", "--platform", "ios", "--user", "u1", tmp], "directory"),
        (["decode", "--platform", "ios", "--user", "u1", bad_utf8], "not utf-8"),
        (["decode", "--platform", "ios", "--user", "u1", truncated], "truncated gzip"),
        (["decode", "--platform", "ios", "--user", "u1", plain, plain], "two files"),
    ]
    for args, name in cases:
        r = run(args)
        lines = r.stderr.decode().strip().splitlines()
        check(f"usage {name}", r.returncode == 2 and r.stdout == b"" and len(lines) == 1, (r.returncode, r.stdout[:80], lines))

    # analyze: what the session list computes, per app.
    enter_reply = ('{\\"data\\":{\\"planInfo\\":{\\"pattern\\":15,\\"startTime\\":\\"2024-03-05 19:00:00\\",'
                   '\\"endTime\\":\\"2024-03-05 20:30:00\\",\\"subjectName\\":\\"数学\\",\\"name\\":\\"第3讲\\"},'
                   '\\"teacherInfo\\":{\\"name\\":\\"A\\"}}}')

    def dv_request(url, params, result, clits, logtype="pmSuccess"):
        return ('{"appid":"1305801","userid":"u1","sessid":"s1","clits":%d,"devicename":"P",'
                '"data":{"devicename":"P","eventid":"debug_http_response_log_v1","logtype":"%s","liveid":"1001",'
                '"url":"%s","rq_hr_param":"{}","rq_param_json":"%s","result":"%s"}}' % (clits, logtype, url, params, result))

    session_text = android_line([
        dv_request("https://a/v1/student/classroom/plan/enter", '{\\"planId\\":1001}', enter_reply, 1710468000000),
        dv_request("https://a/v1/student/duration/push", '{\\"planId\\":\\"1001\\",\\"isSuspend\\":\\"0\\"}',
                   '{\\"code\\":0}', 1710468030000),
        dv_request("https://a/v1/student/duration/push", '{\\"planId\\":\\"1001\\",\\"isSuspend\\":\\"1\\"}',
                   '{\\"code\\":1}', 1710468060000, "pmFail"),
        DV_IRC]) + "\n"
    session_file = os.path.join(tmp, "session_android.txt")
    with open(session_file, "w", encoding="utf-8") as f:
        f.write(session_text)
    r = run(["analyze", "--platform", "android", "--user", "u1", "--config-dir", CONFIG, session_file])
    check("analyze exit", r.returncode == 0, r.stderr)
    a = json.loads(r.stdout)
    check("analyze apps", list(a.keys()) == ["dv", "sl", "bk"])
    s1001 = a["dv"]["sessions"].get("1001", {})
    check("analyze pattern", s1001.get("patternName") == "半身3v3录直播\n学科: 数学-第3讲\n时间: 03/05 19:00-20:30\n主讲：A", s1001)
    check("analyze rtc", s1001.get("rtc") is True and a["dv"]["rtcPlanIdArr"] == ["1001"], a["dv"])
    check("analyze hearts", s1001.get("heartCount") == 2 and [h["clits"] for h in s1001["heartArr"]] == [1710468030000, 1710468060000],
          s1001)
    check("analyze counts", s1001.get("counts") == {"foregroundSuccess": 1, "backgroundSuccess": 0, "foregroundFailure": 0,
                                                   "backgroundFailure": 1}, s1001.get("counts"))
    check("analyze no metadata", s1001.get("metadata") == [])
    check("analyze sl empty", a["sl"]["sessions"] == {} and a["sl"]["interactDataDic"] == {})

    # export: the files of one app's store; a failing write exits 1.
    out_dir = os.path.join(tmp, "desk")
    r = run(["export", "--platform", "android", "--user", "u1", "--app", "dv", "--out", out_dir, "--config-dir", CONFIG,
             session_file])
    check("export exit", r.returncode == 0 and r.stdout == b"", r.stderr)
    irc = open(os.path.join(out_dir, "u1", "1001", "IRC"), encoding="utf-8").read()
    check("export folder file", irc == "2024-03-15 10:00:01|sid:s1|前台:1|设备:| irc_message_receive : 老师：你好", irc)
    check("export whole log", open(os.path.join(out_dir, "u1", "全量日志"), encoding="utf-8").read() == session_text)
    blocker = os.path.join(tmp, "blocker")
    with open(blocker, "w") as f:
        f.write("x")
    r = run(["export", "--platform", "android", "--user", "u1", "--app", "dv", "--out", blocker, session_file])
    check("export failure", r.returncode == 1 and b"export failed" in r.stderr and r.stdout == b"", (r.returncode, r.stderr))
    r = run(["export", "--platform", "android", "--user", "u1", "--app", "xx", "--out", out_dir, session_file])
    check("export bad app", r.returncode == 2)

    for args in (["--help"], ["decode", "--help"], ["analyze", "--help"], ["export", "--help"]):
        r = run(args)
        check(f"help {args}", r.returncode == 0 and b"usage: pellomar-cli" in r.stdout)

CHECKS.finish()
