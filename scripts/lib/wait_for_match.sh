# Sourced by the test scripts. wait_for_match FILE SED_SCRIPT prints the first line that
# `sed -n SED_SCRIPT FILE` prints, waiting for it at most 10 s (a program starting in the
# background writes FILE); returns 1 and prints nothing when it never comes.
wait_for_match() {
  local found
  for _ in $(seq 1 100); do
    found=$(sed -n "$2" "$1" 2>/dev/null | head -n 1)
    if [ -n "$found" ]; then
      printf '%s\n' "$found"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
