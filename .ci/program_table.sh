# The table of programs (programs.txt at the root), for the checks written in shell. Sourced;
# then `program_rows` prints one line a program, its columns trimmed and apart by "|":
#   program_rows | while IFS='|' read -r program folder section manual desktop page screen; do
program_table_file=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/programs.txt
program_rows() {
  sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' -e 's/[[:space:]]*|[[:space:]]*/|/g' \
      -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$program_table_file"
}
