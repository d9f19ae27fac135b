#!/usr/bin/env python3
"""Sanity checks for logs written by pellomar-sample-gen.

Reads a log text (plain, .gz or .tar.gz) the way the client decoders read
it and reports what it found: parts and entries that decode, damaged ones,
records per app, labels missing from the label configuration, sessions with
their folders, heartbeats, class patterns and playback metadata categories.

    check_samples.py [--config-dir assets/data] [--user ID] FILE...
    check_samples.py --manifest build/samples/manifest.json

Exit status 1 when something looks wrong (invalid UTF-8, unexpected damage,
labels unknown to the configuration, sessions without heartbeats...).
Standard library only.
"""

import argparse
import collections
import gzip
import io
import json
import os
import re
import sys
import tarfile

ANDROID_APPS = {"1305801": "DV", "1005538": "SL"}
IOS_APPS = {"quality": "DV", "strell": "SL", "read": "BK"}
LIFECYCLE_LABEL = {"DV": "DVLiveRoomLifeCycleLabel", "SL": "DVLiveRoomLifeCycleLabel",
                   "BK": "DVReadClassRoomLifeCycleLabel"}
CONFIG_FILES = {
    ("ios", "DV"): "ios_dv_log_config.json",
    ("ios", "SL"): "ios_sl_log_config.json",
    ("ios", "BK"): "ios_bk_log_config.json",
    ("android", "DV"): "android_dv_log_config.json",
    ("android", "SL"): "android_sl_log_config.json",
    ("android", "BK"): "android_sl_log_config.json",  # BK Android shares the SL file
}
KEY_RE = re.compile(r'"s_l\d+":')


def load_config(path):
    with open(path, encoding="utf-8") as f:
        items = json.load(f)
    label_folder, folder_item, category_item = {}, {}, {}
    for it in items:
        for label in it["LabelString"]:
            label_folder[label] = it.get("FolderName") or ""
        folder_item[it.get("FolderName") or ""] = it
        for cat in (it.get("Category") or "").split(","):
            if cat:
                category_item[cat] = it
    return label_folder, folder_item, category_item


def read_text(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    # A tar archive is handed over as it is, headers included.
    return data.decode("utf-8")  # raises on invalid UTF-8


def tar_member_text(path):
    with tarfile.open(path, "r:gz") as tf:
        members = tf.getmembers()
        return tf.extractfile(members[0]).read().decode("utf-8")


def android_parts(line):
    for part in KEY_RE.split(line):
        if part == "{":
            continue
        p = part.rfind('}"')
        if p > 0:
            part = part[:p + 1]
        yield part.replace('"{', "{", 1)


def android_raw_entries(line):
    """The raw entries between '"s_lN":"' and '",' / '"}'."""
    pieces = KEY_RE.split(line)
    for i, piece in enumerate(pieces[1:], 1):
        last = i == len(pieces) - 1
        end = '"}' if last else '",'
        if piece.startswith('"') and piece.endswith(end):
            yield piece[1:-2]
        else:
            yield None


def entries(text, platform, stats):
    """Yields the decoded entry objects in text order."""
    for line in text.split("\n"):
        stats["lines"] += 1
        if platform == "android":
            if KEY_RE.search(line):
                for raw in android_raw_entries(line):
                    try:
                        json.loads(raw) if raw is not None else None
                        if raw is None:
                            raise ValueError
                        stats["raw_ok"] += 1
                    except ValueError:
                        stats["raw_bad"] += 1
            for part in android_parts(line):
                try:
                    value = json.loads(part)
                except ValueError:
                    stats["bad_parts"] += 1
                    continue
                if not isinstance(value, dict):
                    stats["non_object_parts"] += 1
                    continue
                yield value
        else:
            if not line:
                stats["empty_lines"] += 1
                continue
            try:
                value = json.loads(line)
            except ValueError:
                stats["bad_lines"] += 1
                continue
            if not isinstance(value, list):
                stats["non_array_lines"] += 1
                continue
            for e in value:
                if isinstance(e, dict):
                    yield e
                else:
                    stats["non_object_entries"] += 1


def app_of(entry, platform):
    if platform == "android":
        appid = entry.get("appid")
        if not isinstance(appid, str) or not appid:
            return None
        return ANDROID_APPS.get(appid, "BK")
    return IOS_APPS.get(entry.get("clientid"))


def check(path, platform, config_dir, user, verbose=True):
    problems = []
    try:
        text = read_text(path)
    except UnicodeDecodeError as ex:
        return ["%s: not valid UTF-8: %s" % (path, ex)]
    if path.endswith(".tar.gz"):
        inner = tar_member_text(path)
        if inner not in text:
            problems.append("%s: tar member text not found in the archive text" % path)
        text_for_check = inner
    else:
        text_for_check = text
    configs = {key: load_config(os.path.join(config_dir, name)) for key, name in CONFIG_FILES.items()}
    dv_ios_categories = configs[("ios", "DV")][2]

    stats = collections.Counter()
    matched_user = {}
    per_app = collections.Counter()
    unknown_labels = collections.Counter()
    sessions = collections.OrderedDict()  # (app, sid) -> Counter(folder)
    http = collections.defaultdict(list)  # app -> list of (sid, entry)
    dropped = collections.Counter()

    for e in entries(text_for_check, platform, stats):
        stats["entries"] += 1
        app = app_of(e, platform)
        if app is None:
            stats["no_app"] += 1
            continue
        uid = e.get("userid") or ""
        if app not in matched_user:
            if uid != user:
                stats["before_first_user_entry"] += 1
                continue
            matched_user[app] = uid
        if uid and uid != matched_user[app]:
            stats["other_users"] += 1
            continue
        data = e.get("data")
        if not isinstance(data, dict) or not isinstance(e.get("clits"), int):
            dropped[app] += 1
            continue
        per_app[app] += 1
        label_folder, folder_item, _ = configs[(platform, app)]
        if platform == "android":
            label = data.get("eventid", "")
            if "sessid" not in e and label != "debug_http_response_log_v1":
                dropped[app] += 1  # the general parser needs it
                continue
            sid = data.get("liveid") or ""
            if label == "debug_http_response_log_v1":
                try:
                    json.loads(data.get("result", ""))
                    json.loads(data.get("rq_hr_param", ""))
                except ValueError:
                    dropped[app] += 1
                    continue
        else:
            if "isForeground" not in e:
                dropped[app] += 1
                continue
            label = data.get("label", "")
            if label == LIFECYCLE_LABEL[app]:
                att = data.get("attachment")
                att = att if isinstance(att, str) else json.dumps(att, ensure_ascii=False)
                if "planId" in att:
                    rest = att[att.index("planId") + 6:]
                    if "," not in rest:
                        dropped[app] += 1
                        continue
                    sid = re.sub(r'[": ]', "", rest[:rest.index(",")])
                else:
                    sid = ""
            else:
                sid = data.get("kfliveid") or ""
        folder = label_folder.get(label)
        if folder is None:
            unknown_labels[(app, label)] += 1
            folder = "other"
        sid = sid or "other"
        sessions.setdefault((app, sid), collections.Counter())[folder] += 1
        if folder == "HTTP请求":
            http[app].append((sid, e))

    # Session analysis as the session list does it.
    report = []
    for (app, sid), folders in sessions.items():
        if sid == "other":
            continue
        source = [x for s, x in http[app] if s == sid] if platform == "android" else []
        if not source:
            source = [x for s, x in http[app] if s == "other"]
        beats, pattern, metadata = 0, None, None
        for e in source:
            d = e["data"]
            url = d.get("url", "")
            params = d.get("params") if platform == "ios" else json.loads(
                d.get("rq_param") or d.get("rq_param_json") or "{}")
            plan = params.get("planId")
            reply = d.get("response") if platform == "ios" else d.get("result")
            if "/v1/student/duration/push" in url:
                if isinstance(plan, str) and plan == sid:
                    beats += 1
            elif "/v1/student/playback/metadata/get" in url:
                if isinstance(plan, int) and str(plan) == sid:
                    metadata = json.loads(reply)
            elif "/v1/student/classroom/plan/enter" in url or "/v1/student/classroom/playback/enter" in url:
                if isinstance(plan, int) and str(plan) == sid:
                    data_ = json.loads(reply).get("data")
                    info = data_.get("planInfo") if isinstance(data_, dict) else None
                    if info:
                        pattern = info.get("pattern")
        cats = collections.Counter()
        if metadata:
            for ev in metadata["data"]["event"]:
                item = dv_ios_categories.get(str(ev.get("category")))
                cats[item["FolderName"] if item else "未知"] += 1
        report.append((app, sid, pattern, beats, dict(folders), dict(cats)))
        if beats == 0:
            problems.append("%s: %s session %s has no heartbeat" % (path, app, sid))
        if pattern is None:
            problems.append("%s: %s session %s has no class-entry reply" % (path, app, sid))
        for kind in ("红包", "单人上台", "语音连麦"):
            if kind in folders:
                stats["has_" + kind] += 1

    if unknown_labels:
        for (app, label), n in sorted(unknown_labels.items()):
            expected = platform == "ios" and app == "SL" and label == ""
            if not expected:
                problems.append("%s: %s label %r is not configured (%d records)" % (path, app, label, n))
    if platform == "android" and stats["raw_bad"] > max(2, stats["raw_ok"] // 20):
        problems.append("%s: too many damaged raw entries (%d)" % (path, stats["raw_bad"]))
    for app in ("DV", "SL", "BK"):
        if per_app[app] == 0:
            problems.append("%s: no %s records for user %s" % (path, app, user))
    if verbose:
        print("%s (%s, %d bytes)" % (path, platform, len(text_for_check.encode("utf-8"))))
        print("  lines %(lines)d, entries %(entries)d" % stats, dict((k, v) for k, v in stats.items()
                                                                  if k not in ("lines", "entries")))
        print("  records of the user:", dict(per_app), " dropped:", dict(dropped))
        for app, sid, pattern, beats, folders, cats in report:
            print("  %s %-8s pattern %-4s heartbeats %-4d folders %d%s" % (
                app, sid, pattern, beats, len(folders),
                ("  metadata " + ", ".join("%s×%d" % kv for kv in sorted(cats.items()))) if cats else ""))
        other = {k: v for (a, s), v in sessions.items() if s == "other" for k in [a]}
        for app, folders in other.items():
            print("  %s other: %s" % (app, ", ".join("%s×%d" % kv for kv in folders.most_common())))
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("files", nargs="*")
    ap.add_argument("--config-dir", default=os.path.join(here, "..", "..", "assets", "data"))
    ap.add_argument("--user", default="20231234")
    ap.add_argument("--platform", choices=["android", "ios"])
    ap.add_argument("--manifest")
    ap.add_argument("-q", "--quiet", action="store_true")
    args = ap.parse_args()

    jobs = []
    if args.manifest:
        root = os.path.dirname(os.path.abspath(args.manifest))
        with open(args.manifest, encoding="utf-8") as f:
            manifest = json.load(f)
        for day in manifest["days"]:
            for platform in ("ios", "android"):
                files = day[platform]
                for kind in ("text", "gzip", "archive"):
                    jobs.append((os.path.join(root, files[kind]), platform, day["user"]))
    for path in args.files:
        name = os.path.basename(path)
        platform = args.platform or ("ios" if "ios" in name else "android")
        jobs.append((path, platform, args.user))

    problems = []
    for path, platform, user in jobs:
        problems += check(path, platform, args.config_dir, user, verbose=not args.quiet)
    for p in problems:
        print("PROBLEM:", p)
    print("%d file(s) checked, %d problem(s)" % (len(jobs), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
