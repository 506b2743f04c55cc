"""The economy report's parts: running the bot (runs), numbers over seeds
(stats), the tunings' differences and sweeps (tuning), charts, the page and
the CSV export. scripts/economy_report.py puts them together."""
