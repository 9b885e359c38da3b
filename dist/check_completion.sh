#!/usr/bin/env bash
# Completes command lines of dupl through its bash completion, as bash would hand them over, in
# a fixture folder, and fails on any answer other than the one expected; the options offered
# must be the ones dupl's --help lists. Ends with 77 (skipped) where bash-completion is missing.
#   check_completion.sh DUPL COMPLETION_FILE
set -uo pipefail
dupl=$(realpath "${1:?usage: check_completion.sh DUPL COMPLETION_FILE}")
completion=$(realpath "${2:?usage: check_completion.sh DUPL COMPLETION_FILE}")
library=/usr/share/bash-completion/bash_completion
[ -f "$library" ] || { echo "no $library: skipped"; exit 77; }
# shellcheck disable=SC1090
. "$library"
# shellcheck disable=SC1090
. "$completion"

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/work/sub" "$fixture/drive/disk"
touch "$fixture/work/alpha.txt" "$fixture/work/alpine.dat" "$fixture/work/sub/inner.txt" \
  "$fixture/drive/letter.txt"
cd "$fixture/work" || exit 1
export DUPL_DRIVE_B=$fixture/drive
unset DUPL_DRIVE_C

# The candidates for the last word of LINE, sorted, on one line. The line is split into words as
# bash splits it for a completion: at blanks, and around each colon.
completions_of() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  COMP_WORDS=()
  local word
  for word in $COMP_LINE; do
    while [[ $word == *:* ]]; do
      [[ -n ${word%%:*} ]] && COMP_WORDS+=("${word%%:*}")
      COMP_WORDS+=(:)
      word=${word#*:}
    done
    COMP_WORDS+=("$word")
  done
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _dupl 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

failures=0
expect() {
  local got
  got=$(completions_of "$1")
  if [[ $got != "$2" ]]; then
    echo "completing \"$1\": got \"$got\", expected \"$2\""
    failures=$((failures + 1))
  fi
}

options=$("$dupl" --help | sed -n 's/^  \(-[-a-z]*\) .*/\1/p' | sort | paste -sd ' ')
[[ -n $options ]] || { echo "dupl --help lists no options"; exit 1; }
expect "dupl -" "$options"
expect "dupl alpha.txt -" "$options"
expect "dupl --h" "--help"
expect "dupl al" "alpha.txt alpine.dat"
expect "dupl alpha.txt,alpi" "alpha.txt,alpine.dat"
expect "dupl alpha.txt,su" "alpha.txt,sub/"
expect "dupl alpha.txt,sub/in" "alpha.txt,sub/inner.txt"
# The list before the last comma as readline itself leaves it after a completion, with the comma
# quoted, or inside an open quote: readline quotes the whole candidate again, so it must be plain.
expect 'dupl alpha.txt\,alpi' "alpha.txt,alpine.dat"
expect "dupl 'alpha.txt,alpi" "alpha.txt,alpine.dat"
expect 'dupl "alpha.txt",su' "alpha.txt,sub/"
expect 'dupl alpha.txt\,b:l' "letter.txt"
expect "dupl alpha.txt " "alpha.txt alpine.dat sub"
expect "dupl b:l" "letter.txt"
expect "dupl B:" "disk/ letter.txt"
expect "dupl alpha.txt,b:d" "disk/"
expect "dupl alpha.txt c:" ""
expect "dupl zz" ""

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "dupl's completion: every case as expected"
