#!/usr/bin/env bash
# The bash completion of corvane-cli, run in bash with bash-completion as a
# user's shell runs it, on a settings store of its own with two hosts.
#   completion.sh COMPLETION_SCRIPT CORVANE_CLI
set -uo pipefail
script=$1 cli=$2
store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
export CORVANE_HOME=$store CORVANE_NO_SECRET_SERVICE=1
"$cli" hosts add 127.0.0.1 >/dev/null && "$cli" hosts add localhost >/dev/null || exit 1

source /usr/share/bash-completion/bash_completion
source "$script"
export LC_ALL=C

failures=0
# The words after the program, the last one being completed; then what
# the completion must offer, sorted.
check() {
  local expected=$1
  shift
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$#
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _corvane_cli 2>/dev/null
  local got
  got=$(printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | xargs)
  if [ "$got" != "$expected" ]; then
    echo "FAIL: corvane-cli $* <TAB>: expected [$expected], got [$got]"
    failures=$((failures + 1))
  fi
}

check "--help --version alert connect echo history hosts mail metrics-user monitor netstat ping port-desc probe-tcp resolve scan service-scan" ""
check "history hosts" h
check "add disable enable list mode parent remove rename" hosts ""
check "127.0.0.1 localhost none" hosts parent 127.0.0.1 ""
check "--mode" hosts add 127.0.0.1 --
check "both: ping port:" hosts add 127.0.0.1 --mode ""
check "both: ping port:" hosts mode localhost ""
check "127.0.0.1 localhost" hosts rename ""
check "localhost" hosts disable lo
check "" hosts rename 127.0.0.1 ""
check "clear command notify set show test threshold webhook" alert localhost ""
check "none starttls tls" alert localhost set 1 --security ""
check "off on" alert localhost set --recovery-mail ""
check "--json" alert localhost show --
check "--message --min-interval" alert localhost set 1 --m
check "--csv --json --since --until" history 127.0.0.1 --
check "tcp udp" netstat ""
check "tcp udp" port-desc ""
check "--degree --echo-timeout --json --metrics --metrics-auth --metrics-cert --metrics-key --minutes --msec --parallel --passes" monitor --
check "--count --msec -4 -6" ping 127.0.0.1 -
check "127.0.0.1" ping -6 127
check "--mode -4 -6" hosts add -6 127.0.0.1 -
check "starttls" mail --tls s
check "127.0.0.1" echo 1
check "--closed --json --ports --tcp --timeout --udp" scan 127.0.0.1 --
check "" scan 127.0.0.1 --ports ""
check "--closed --json --ports --tcp --timeout --udp -4 -6" scan 127.0.0.1 -
check "127.0.0.1 localhost" scan -6 ""
check "-4 -6" connect 127.0.0.1 -
check "" nonsense ""

if ((failures)); then
  exit 1
fi
echo "completion offers what corvane-cli --help names"
