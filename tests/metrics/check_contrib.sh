#!/bin/sh
# Checks one of the files in contrib/prometheus with the tools that read
# them: check_contrib.sh rules|config|dashboard SOURCE_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
contrib="$2/contrib/prometheus"

case "$1" in
rules)
  promtool check rules "$contrib/corvane-rules.yml"
  promtool test rules "$here/corvane-rules-test.yml"
  ;;
config)
  # Also reads the rule files the configuration names.
  promtool check config "$contrib/prometheus.yml"
  ;;
dashboard)
  python3 -m json.tool "$contrib/corvane-dashboard.json" >/dev/null
  # Every query of the dashboard must be PromQL Prometheus parses: they go
  # into a rules file as recording rules, Grafana's variables filled in.
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  python3 - "$contrib/corvane-dashboard.json" "$tmp/dashboard-rules.yml" <<'PY'
import json, re, sys

dashboard = json.load(open(sys.argv[1]))
assert dashboard.get("schemaVersion", 0) >= 36, "schemaVersion"
variables = {v["name"]: v for v in dashboard["templating"]["list"]}
assert variables["datasource"]["type"] == "datasource" and variables["datasource"]["query"] == "prometheus"
values = {"__range": "1h", "__rate_interval": "1m", "__interval": "1m", "datasource": "x"}
values.update({name: ".*" for name in variables if name not in values})

def fill(expr):
    def one(m):
        name = m.group(1) or m.group(2)
        if name not in values:
            sys.exit("unknown variable $" + name + " in: " + expr)
        return values[name]
    return re.sub(r"\$\{(\w+)\}|\$(\w+)", one, expr)

exprs = []
for panel in dashboard["panels"]:
    assert panel["datasource"]["uid"] == "${datasource}", panel["title"]
    for target in panel.get("targets", []):
        exprs.append(fill(target["expr"]))
for v in variables.values():
    if v["type"] == "query":
        m = re.fullmatch(r"label_values\((.*), *\w+\)", v["query"]["query"])
        assert m, v["name"]
        exprs.append(fill(m.group(1)))
for needed in ("avg_over_time(corvane_up", "corvane_check_duration_seconds_bucket", "corvane_up{"):
    assert any(needed in e for e in exprs), needed
with open(sys.argv[2], "w") as out:
    out.write("groups:\n  - name: dashboard\n    rules:\n")
    for i, e in enumerate(exprs):
        out.write("      - record: dashboard:query_%d\n        expr: %s\n" % (i, json.dumps(e)))
print(len(exprs), "queries")
PY
  promtool check rules "$tmp/dashboard-rules.yml"
  ;;
*)
  echo "usage: $0 rules|config|dashboard SOURCE_DIR" >&2
  exit 2
  ;;
esac
