#!/usr/bin/env bash
# Every option that a command's --help lists is in the manual page and in the
# bash, zsh and fish completions, so that none is forgotten there.
#     documented_options_test.sh LOCKSTEP SOURCE_DIR
set -euo pipefail
lockstep=$1
source_dir=$2
man=$source_dir/docs/lockstep.1.in
completions=$source_dir/data/completions

missing=0
check() {  # FILE EXTENDED-REGEX WHAT
  grep -qE -- "$2" "$1" || { echo "FAIL: $3 is not in ${1#"$source_dir"/}" >&2; missing=1; }
}
for command in show set bump check export apply; do
  options=$("$lockstep" "$command" --help | grep -oE '^  (-[A-Za-z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+')
  [ -n "$options" ] || { echo "FAIL: 'lockstep $command --help' lists no option" >&2; exit 1; }
  for option in $options; do
    name=${option#--}
    end='([^a-z-]|$)'
    check "$man" "\\\\-\\\\-${name//-/\\\\-}([^a-z\\\\]|$)" "lockstep $command $option"
    check "$completions/lockstep.bash" "--$name$end" "lockstep $command $option"
    check "$completions/_lockstep" "--$name$end" "lockstep $command $option"
    check "$completions/lockstep.fish" "-l $name$end" "lockstep $command $option"
  done
done
exit $missing
