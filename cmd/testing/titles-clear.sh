#!/usr/bin/env bash
# Reads the runner's tree dumps (the runner prints one after every command)
# and fails when a navigation bar's title overlaps one of the bar's buttons:
# the rectangles of the dump are where the screenshot draws them.
#   titles-clear.sh TRANSCRIPT...
# A title is a text label or a segmented control in the bar that lies in no
# button or toolbar; a button is a bar button or a button, at any depth.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: titles-clear.sh TRANSCRIPT..." >&2; exit 2; }
awk '
function indent(line) { match(line, /^ */); return RLENGTH }
function rect(line,   p) {
  if (!match(line, /\(-?[0-9.]+,-?[0-9.]+,-?[0-9.]+,-?[0-9.]+\)/)) return 0
  split(substr(line, RSTART + 1, RLENGTH - 2), p, ",")
  rx = p[1] + 0; ry = p[2] + 0; rw = p[3] + 0; rh = p[4] + 0
  return 1
}
function text(line,   t) {
  t = line; sub(/^ *[A-Za-z]+( <[^>]*>)? \([^)]*\) ?/, "", t); return t
}
function trimmed(line) { sub(/^ */, "", line); return line }
# Half a point of slack: a title may end where a button starts.
function overlaps(i, j) {
  return tx[i] + 0.5 < bx[j] + bw[j] && bx[j] + 0.5 < tx[i] + tw[i] && \
         ty[i] + 0.5 < by[j] + bh[j] && by[j] + 0.5 < ty[i] + th[i]
}
function finish(   i, j) {
  for (i = 1; i <= nt; ++i)
    for (j = 1; j <= nb; ++j)
      if (overlaps(i, j)) {
        printf "%s:%d: the title %s overlaps the bar button %s\n", barfile, barline, tt[i], bt[j]
        bad = 1
      }
  inbar = 0; nt = 0; nb = 0; depth = 0
}
FNR == 1 && inbar { finish() }
{
  n = indent($0)
  # The bar ends at the first line that is not a view inside it.
  if (inbar && (n <= barindent || $0 !~ /^ *[A-Z][A-Za-z]* /)) finish()
  if (!inbar) {
    if ($0 ~ /^ *NavigationBar \(/) { inbar = 1; barindent = n; barfile = FILENAME; barline = FNR }
    next
  }
  while (depth > 0 && stackindent[depth] >= n) --depth
  # Inside a button or a toolbar no label is the title; the first label in
  # a button names it.
  inside = 0
  for (k = 1; k <= depth; ++k)
    if (stacktype[k] ~ /^(BarButtonView|Button|Toolbar|SegmentedControl)$/) inside = k
  type = $1
  stackindent[++depth] = n; stacktype[depth] = type
  if (inside) {
    if (stackbutton[inside] && !named[stackbutton[inside]] && text($0) != "") {
      bt[stackbutton[inside]] = bt[stackbutton[inside]] " " text($0); named[stackbutton[inside]] = 1
    }
    stackbutton[depth] = 0
    if (type != "BarButtonView" && type != "Button") next
  }
  stackbutton[depth] = 0
  if (!rect($0)) next
  if (type == "BarButtonView" || type == "Button") {
    ++nb; bx[nb] = rx; by[nb] = ry; bw[nb] = rw; bh[nb] = rh; bt[nb] = trimmed($0)
    named[nb] = text($0) != ""; stackbutton[depth] = nb
  } else if (!inside && ((type == "Label" && text($0) != "") || type == "SegmentedControl")) {
    ++nt; tx[nt] = rx; ty[nt] = ry; tw[nt] = rw; th[nt] = rh; tt[nt] = trimmed($0)
  }
}
END { if (inbar) finish(); exit bad }
' "$@"
