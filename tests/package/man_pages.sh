#!/usr/bin/env bash
# The manual pages say what the programs' --help says: the same commands,
# each with the same options, the same exit statuses, every environment
# variable the code reads and every file the help names. And man renders
# them without a warning.
#   man_pages.sh SOURCE_DIR CORVANE CORVANE_CLI
set -euo pipefail
src=$1 gui=$2 cli=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The text of a page without roff's escapes for dashes and fonts.
plain() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\e/\\/g' "$1"; }
# The lines of section NAME (.SH NAME up to the next .SH).
section() { plain "$1" | awk -v name="$2" '/^\.SH /{on = ($0 == ".SH " name); next} on'; }
options_in() { { grep -oE -- '--[a-z][a-z-]*' || true; } | sort -u; }
same() { # what, expected, actual
  if [ "$2" != "$3" ]; then
    fail "$1: --help has [$(echo $2)], the manual [$(echo $3)]"
  fi
}

rendered_cleanly() {
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null) || fail "man cannot render $1"
  [ -z "$warnings" ] || fail "man warns about $1: $warnings"
}

# Every variable the code reads, less those one program never reaches.
variables_read() {
  grep -rhoE 'getenv\("[A-Z_]+"\)' "$src/src" | sed -E 's/getenv\("(.*)"\)/\1/' | sort -u
}
check_environment() { # page, variables not for this program...
  local page=$1 documented var
  shift
  documented=$(section "$page" ENVIRONMENT | sed -n 's/^\.B //p')
  for var in $(variables_read); do
    [[ " $* " == *" $var "* ]] && continue
    grep -qx "$var" <<<"$documented" || fail "$(basename "$page"): $var is read but not in ENVIRONMENT"
  done
}
check_files() { # page, help text
  local name files
  files=$(section "$1" FILES)
  for name in settings.db history.db $(grep -oE '[a-z]+\.(log|db)' <<<"$2" | sort -u); do
    grep -q "$name" <<<"$files" || fail "$(basename "$1"): $name is not in FILES"
  done
}

# corvane-cli: one .SS per command, holding that command's options.
page=$src/src/cli/corvane-cli.1
help=$("$cli" --help)
usages=$(sed -n 's/^  \([a-z][a-z-]*\) /\1 /p' <<<"$help")
commands_help=$(cut -d' ' -f1 <<<"$usages" | sort)
commands_man=$(section "$page" COMMANDS | sed -n 's/^\.SS //p' | sort)
same "corvane-cli commands" "$commands_help" "$commands_man"
for command in $commands_help; do
  from_help=$(sed -n "s/^$command //p" <<<"$usages" | options_in)
  from_man=$(section "$page" COMMANDS | awk -v name="$command" '/^\.SS /{on = ($0 == ".SS " name); next} on' | options_in)
  same "corvane-cli $command options" "$from_help" "$from_man"
done
same "corvane-cli options" "$(printf -- '--help\n--version')" "$(section "$page" OPTIONS | options_in)"
statuses_help=$(sed -n '/^Exit status/,$p' <<<"$help" | grep -oE '\b[0-9]\b' | sort -u)
statuses_man=$(section "$page" "EXIT STATUS" | sed -n 's/^\.B \([0-9]\)$/\1/p' | sort -u)
same "corvane-cli exit statuses" "$statuses_help" "$statuses_man"
check_environment "$page" PATH
check_files "$page" "$help"
rendered_cleanly "$page"

# corvane: its options.
page=$src/src/app/corvane.1
help=$("$gui" --help)
same "corvane options" "$(options_in <<<"$help")" "$(section "$page" OPTIONS | options_in)"
check_environment "$page"
check_files "$page" "$help"
rendered_cleanly "$page"

if ((failures)); then
  echo "$failures mismatches between the manual pages and --help"
  exit 1
fi
echo "manual pages agree with --help"
