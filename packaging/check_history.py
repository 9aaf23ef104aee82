#!/usr/bin/env python3
"""The history of the releases, kept as a list that each release adds its entry to.

    check_history.py CHANGELOG METAINFO_IN VERSION

The Debian changelog and the AppStream metadata name the same releases, the newest first, with
the same dates; the newest is this version; every release of the list is there with its own
version written out (not filled in at build time, which would rewrite the history at each
version); dpkg-parsechangelog reads every entry.
"""

import subprocess
import sys
import xml.etree.ElementTree as ET


def main():
    changelog, metainfo, version = sys.argv[1:]
    failures = []

    out = subprocess.run(["dpkg-parsechangelog", "-l", changelog, "--all", "-S", "Version"],
                         capture_output=True, text=True)
    if out.returncode != 0:
        failures.append("dpkg-parsechangelog cannot read %s: %s" % (changelog, out.stderr.strip()))
    versions = out.stdout.split()
    dates = [subprocess.run(["date", "-u", "-d", "@%s" % t, "+%F"], capture_output=True, text=True).stdout.strip()
             for t in subprocess.run(["dpkg-parsechangelog", "-l", changelog, "--all", "-S", "Timestamp"],
                                     capture_output=True, text=True).stdout.split()]
    changelog_releases = list(zip(versions, dates))

    with open(metainfo, encoding="utf-8") as f:
        text = f.read()
    if "@PROJECT_VERSION@" in text or "@MNEMOX_RELEASE_DATE@" in text:
        failures.append("the metadata's releases are filled in at build time, so each version rewrites them")
    releases = ET.fromstring(text).find("releases")
    metainfo_releases = [(r.get("version"), r.get("date")) for r in (releases if releases is not None else [])]

    if not changelog_releases:
        failures.append("the changelog names no release")
    elif changelog_releases[0][0] != version:
        failures.append("the changelog's newest entry is %s, not this version, %s" % (changelog_releases[0][0], version))
    if metainfo_releases != changelog_releases:
        failures.append("the changelog names the releases %s, the metadata %s" % (changelog_releases, metainfo_releases))
    for newer, older in zip(versions, versions[1:]):
        if subprocess.run(["dpkg", "--compare-versions", newer, "gt", older]).returncode != 0:
            failures.append("release %s is listed above %s, which is newer" % (newer, older))
    for (v, newer), (w, older) in zip(changelog_releases, changelog_releases[1:]):
        if newer < older:
            failures.append("release %s (%s) is dated before release %s (%s)" % (v, newer, w, older))

    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print("the %d release(s) %s in the changelog and the metadata alike, the newest first"
          % (len(versions), ", ".join("%s (%s)" % r for r in changelog_releases)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
