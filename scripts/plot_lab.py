#!/usr/bin/python3
"""Draws iklab's CSV (solver,goal,kind,iteration,error) as a PNG: the median error per
iteration at reachable goals, the median excess over the least error at unreachable goals (both
on a log scale), and the share of reachable goals each solver met. The pose benchmark's curves
(solver,budget_ms,solved_percent) are drawn as the share solved against the time budget."""

import argparse
import csv
import statistics
import sys

# Errors of exactly zero (a goal met to the last bit) would vanish from a log axis.
LOG_FLOOR = 1e-9


def read_errors(path):
    """errors[solver][kind][goal] -> list of errors by iteration, solvers in file order."""
    errors = {}
    with open(path, newline="") as file:
        for row in csv.DictReader(file):
            goals = errors.setdefault(row["solver"], {}).setdefault(row["kind"], {})
            goals.setdefault(int(row["goal"]), []).append(float(row["error"]))
    return errors


def median_curve(goals):
    iterations = min(len(trace) for trace in goals.values())
    return [statistics.median(trace[i] for trace in goals.values()) for i in range(iterations)]


def least_errors(errors):
    """For each unreachable goal, the least error any solver reached at any iteration."""
    least = {}
    for kinds in errors.values():
        for goal, trace in kinds.get("unreachable", {}).items():
            least[goal] = min(least.get(goal, float("inf")), min(trace))
    return least


def read_budget_curves(path):
    """curves[solver] -> ([budget_ms], [solved_percent]), or None for another kind of CSV."""
    with open(path, newline="") as file:
        reader = csv.DictReader(file)
        if reader.fieldnames is None or "budget_ms" not in reader.fieldnames:
            return None
        curves = {}
        for row in reader:
            budgets, shares = curves.setdefault(row["solver"], ([], []))
            budgets.append(float(row["budget_ms"]))
            shares.append(float(row["solved_percent"]))
        return curves


def colour_of(solver, colours, index, palette):
    """The method's own colour (the part of the label before ':'), else the palette's."""
    return colours.get(solver.split(":")[0], palette(index % 10))


def draw_budget_curves(plt, curves, args, colours):
    figure, axes = plt.subplots(figsize=(8, 5))
    for index, (solver, (budgets, shares)) in enumerate(curves.items()):
        axes.plot(budgets, shares, color=colour_of(solver, colours, index, plt.get_cmap("tab10")), label=solver)
    axes.set(xscale="log", xlabel="time budget per query (ms)", ylabel="% of queries solved",
             title=f"Share solved within the budget (tolerance {args.tolerance:g})", ylim=(0, 101))
    axes.grid(True, which="both", alpha=0.3)
    axes.legend(fontsize="small")
    return figure


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("csv", nargs="?")
    parser.add_argument("png", nargs="?")
    parser.add_argument("--tolerance", type=float)
    parser.add_argument("--title", default="")
    parser.add_argument("--check", action="store_true", help="only check that matplotlib is there")
    parser.add_argument("--colour", action="append", default=[], metavar="NAME=#RRGGBB",
                        help="a method's own colour; labels NAME and NAME:axes take it")
    args = parser.parse_args()

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError as error:
        sys.exit(f"plot_lab.py: matplotlib is missing ({error}); install Debian's python3-matplotlib")
    if args.check:
        return 0
    if args.csv is None or args.png is None or args.tolerance is None:
        parser.error("CSV, PNG and --tolerance are needed")

    colours = dict(item.split("=", 1) for item in args.colour if "=" in item)
    try:
        curves = read_budget_curves(args.csv)
        errors = read_errors(args.csv) if curves is None else {}
    except (OSError, ValueError, KeyError) as error:
        sys.exit(f"plot_lab.py: {args.csv}: cannot read: {error}")
    if curves is not None:
        if not curves:
            sys.exit(f"plot_lab.py: {args.csv}: no data")
        return save(draw_budget_curves(plt, curves, args, colours), args)
    if not errors:
        sys.exit(f"plot_lab.py: {args.csv}: no data")
    least = least_errors(errors)
    palette = plt.get_cmap("tab10")

    figure, (reach_axes, unreach_axes, share_axes) = plt.subplots(
        1, 3, figsize=(13, 4), gridspec_kw={"width_ratios": [3, 3, 2]})
    shares = []
    for index, (solver, kinds) in enumerate(errors.items()):
        colour = colour_of(solver, colours, index, palette)
        reachable = kinds.get("reachable", {})
        if reachable:
            curve = median_curve(reachable)
            reach_axes.plot(range(len(curve)), [max(e, LOG_FLOOR) for e in curve], color=colour, label=solver)
            met = sum(1 for trace in reachable.values() if min(trace) <= args.tolerance)
            shares.append((solver, 100.0 * met / len(reachable), colour))
        unreachable = kinds.get("unreachable", {})
        if unreachable:
            excess = {goal: [e - least[goal] for e in trace] for goal, trace in unreachable.items()}
            curve = median_curve(excess)
            unreach_axes.plot(range(len(curve)), [max(e, LOG_FLOOR) for e in curve], color=colour, label=solver)

    reach_axes.axhline(args.tolerance, color="grey", linestyle="--", linewidth=1, label="tolerance")
    reach_axes.set(yscale="log", xlabel="iteration", ylabel="median error",
                   title="Reachable goals: median error")
    unreach_axes.set(yscale="log", xlabel="iteration", ylabel="median error above the least reached",
                     title="Unreachable goals: median excess")
    for axes in (reach_axes, unreach_axes):
        axes.grid(True, which="major", alpha=0.3)
        axes.legend(fontsize="small")

    names = [name for name, _, _ in shares]
    bars = share_axes.bar(names, [share for _, share, _ in shares], color=[colour for _, _, colour in shares])
    share_axes.bar_label(bars, fmt="%.1f", fontsize="small")
    share_axes.set(ylim=(0, 110), ylabel="% of reachable goals met",
                   title=f"Goals met (tolerance {args.tolerance:g})")
    share_axes.tick_params(axis="x", labelrotation=30, labelsize="small")

    return save(figure, args)


def save(figure, args):
    if args.title:
        figure.suptitle(args.title)
    figure.tight_layout()
    # The format is given, so the file is written under exactly the name given.
    try:
        figure.savefig(args.png, dpi=80, format="png")
    except OSError as error:
        sys.exit(f"plot_lab.py: {args.png}: cannot write: {error.strerror or error}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
