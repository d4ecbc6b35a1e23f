"""The lab's table from the desktop build beside the WebAssembly build's (run by Node), on the
bundled scenes with the same seed: each method's share of goals met and median iterations.

Usage: python3 bench/web/compare_lab.py DESKTOP_IKLAB WEB_IKLAB_JS [--seed S]
Exits with 1 when a share differs by more than 0.2 points or a median differs.
"""
import subprocess
import sys

SCENES = ["demo", "arm", "snake", "tree"]


def table(command):
    """Method -> (share met %, median iterations) read from iklab's table."""
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    rows, in_table = {}, False
    for line in out.splitlines():
        words = line.split()
        if words[:2] == ["solver", "met"]:
            in_table = True
            continue
        if in_table and len(words) >= 3 and words[1].endswith("%"):
            rows[words[0]] = (float(words[1].rstrip("%")), words[2])
    return rows


def main():
    desktop, web = sys.argv[1], sys.argv[2]
    seed = sys.argv[sys.argv.index("--seed") + 1] if "--seed" in sys.argv else "1"
    ok = True
    print(f"{'scene':8}{'solver':11}{'met desktop':>12}{'met web':>9}{'iter med desktop':>18}{'iter med web':>14}")
    for scene in SCENES:
        args = ["--scene", scene, "--seed", seed]
        a = table([desktop] + args)
        b = table(["node", "--no-experimental-fetch", web] + args)
        for method in a:
            da, ia = a[method]
            db, ib = b.get(method, (float("nan"), "-"))
            same = abs(da - db) <= 0.2 and ia == ib
            ok &= same
            print(f"{scene:8}{method:11}{da:11.1f}%{db:8.1f}%{ia:>18}{ib:>14}{'' if same else '  DIFFERS'}")
    print("the bar holds" if ok else "the bar does not hold")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
