# Shared by the command-line benchmarks: `measure NAME ARGS...` runs
# "$cli" ARGS "${common[@]}" $runs times in $work and prints the median wall
# time, CPU time (user + system) and peak memory, NAME padded to $width.
median() { sort -g | sed -n "$(((runs + 1) / 2))p"; }
measure() { # name, then the command's arguments
  local name=$1
  shift
  local times=() cpus=() peaks=()
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$cli" "$@" "${common[@]}" >/dev/null 2>"$work/err"
    read -r s user sys kib <"$work/t"
    times+=("$s")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')")
    peaks+=("$kib")
  done
  local t c p
  t=$(printf '%s\n' "${times[@]}" | median)
  c=$(printf '%s\n' "${cpus[@]}" | median)
  p=$(printf '%s\n' "${peaks[@]}" | median)
  printf "%-${width}s %7s s wall %7s s cpu %6d MiB\n" "$name" "$t" "$c" "$((p / 1024))"
}
