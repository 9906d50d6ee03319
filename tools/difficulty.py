#!/usr/bin/env python3
"""How a first-time player and a practised one fare by level: plays one headless match per run with
`--autoplay novice` and `--autoplay expert` from a data folder prepared at each level, and prints
the win rate and the seconds the player's stickman lived in the fights of a match.

    tools/difficulty.py [--game build/release/ragbrawl] [--levels 1,2,5,10,20,50] [--runs 24]
                        [--pilots novice,expert] [--jobs 4] [--seconds 240] [--assets DIR]

Levels are as the game shows them (stored level + 1). Each run starts from a store as the tutorial
leaves it (tutorial done, 500 coins) with the quick-play level set, plays with its own seed, and
counts only its first match. No video is ever ready (`--ads nofill`), so no continue offer
changes the outcome and no advert takes time. A run whose first match is not over when its time
runs out is counted apart, as undecided.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# What the tutorial leaves: its flag set, its 500 coins.
START_COINS = 500


def assets_args(assets):
    return ["--assets", assets] if assets else []


def prepare(game, assets, folder, level):
    # A short first run makes the store as the game lays it out; then the level is set in it.
    subprocess.run([game, "--headless", "--seconds", "1", "--data-dir", folder, "--scene", "Loader"] + assets_args(assets),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    db = sqlite3.connect(os.path.join(folder, "prefs.sqlite"))
    with db:
        db.execute("INSERT OR REPLACE INTO prefs(key, value) VALUES('TutorialCompleted', 1)")
        db.execute("INSERT OR REPLACE INTO prefs(key, value) VALUES('UserCoin', ?)", (START_COINS,))
        db.execute("INSERT OR REPLACE INTO prefs(key, value) VALUES('QuickPlayLevel', ?)", (level - 1,))
    db.close()


def one_run(game, assets, base, pilot, level, seed, seconds):
    work = tempfile.mkdtemp(prefix="difficulty-")
    try:
        folder = os.path.join(work, "data")
        shutil.copytree(base, folder)
        run = subprocess.run([game, "--headless", "--autoplay", pilot, "--seed", str(seed), "--ads", "nofill",
                              "--date", "2030-06-01", "--seconds", str(seconds), "--data-dir", folder, "--report", "-"]
                             + assets_args(assets), capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError(f"{pilot} at level {level}, seed {seed}: exit {run.returncode}: {run.stderr.strip()[-400:]}")
        out = run.stdout
        probes = json.loads(out[out.index("{"):])["probes"]
        if "first_match_won" not in probes:
            return pilot, level, None, None
        if int(probes["first_match_level"]) != level - 1:
            raise RuntimeError(f"{pilot} seed {seed}: played level {int(probes['first_match_level']) + 1}, not {level}")
        return pilot, level, int(probes["first_match_won"]), float(probes["first_match_alive_seconds"])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "ragbrawl"))
    ap.add_argument("--assets", default="", help="the asset folder (default: the game's own)")
    ap.add_argument("--levels", default="1,2,5,10,20,50")
    ap.add_argument("--pilots", default="novice,expert")
    ap.add_argument("--runs", type=int, default=24, help="matches (runs, one seed each) per pilot and level")
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4, help="game processes at once")
    ap.add_argument("--seconds", type=int, default=240, help="game seconds a run may take to finish its first match")
    a = ap.parse_args()
    levels = [int(x) for x in a.levels.split(",")]
    pilots = a.pilots.split(",")
    for p in pilots:
        if p not in ("novice", "expert"):
            sys.exit(f"difficulty: unknown pilot '{p}'")

    bases = tempfile.mkdtemp(prefix="difficulty-bases-")
    try:
        for level in levels:
            prepare(a.game, a.assets, os.path.join(bases, str(level)), level)
        results = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            jobs = [pool.submit(one_run, a.game, a.assets, os.path.join(bases, str(level)), pilot, level, seed, a.seconds)
                    for pilot in pilots for level in levels for seed in range(a.first_seed, a.first_seed + a.runs)]
            for j in concurrent.futures.as_completed(jobs):
                pilot, level, won, alive = j.result()
                results.setdefault((pilot, level), []).append((won, alive))
    finally:
        shutil.rmtree(bases, ignore_errors=True)

    print(f"| pilot | level | matches | won | win rate | seconds alive (mean) | undecided |")
    print(f"|---|---|---|---|---|---|---|")
    for pilot in pilots:
        for level in levels:
            rows = results.get((pilot, level), [])
            done = [r for r in rows if r[0] is not None]
            wins = sum(r[0] for r in done)
            rate = 100.0 * wins / len(done) if done else float("nan")
            alive = sum(r[1] for r in done) / len(done) if done else float("nan")
            print(f"| {pilot} | {level} | {len(done)} | {wins} | {rate:.0f} % | {alive:.1f} | {len(rows) - len(done)} |")


if __name__ == "__main__":
    main()
