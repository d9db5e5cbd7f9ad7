#!/usr/bin/env bash
# Fails when a GUI-free unit includes a widget header in any form: a file of a
# subsystem folder whose name has no window prefix (frm_, dlg_, gui_, MDI)
# must include neither a header of Qt Widgets (<QWidget>, <QtWidgets>,
# <QtWidgets/QDialog>, <qwidget.h>...) nor a window unit of ours.
# Fails too when such a unit shows a box on its own: it tells the operator
# through the TPrompter its caller hands, never through Prompt::Message,
# Prompt::Ask, BoxPrompter() or GuardSlot (fun_Prompt, the door itself, aside).
set -euo pipefail
cd "$(dirname "$0")/.."

widgets_dir=
for d in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
  [ -d "$d" ] && widgets_dir=$d && break
done
if [ -z "$widgets_dir" ]; then
  echo "check-gui-free: the Qt Widgets headers are not installed" >&2
  exit 2
fi
# Every header name of the module, as a grep alternative.
names=$(ls "$widgets_dir" | grep -E '^[A-Za-z0-9_]+(\.h)?$' | sed 's/\./\\./g' | paste -sd'|')
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]((QtWidgets/)?($names)|QtWidgets|(.*/)?(frm_|dlg_|gui_|MDI)[A-Za-z0-9_]*\.h)[>\"]"
boxes='(^|[^A-Za-z0-9_])(Prompt[[:space:]]*::[[:space:]]*(Message|Ask)|BoxPrompter|GuardSlot)([^A-Za-z0-9_]|$)'

status=0
for dir in core components platform masterdata documents stocktaking queries periods exchange tcplib cmake; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do
    base=$(basename "$f")
    case "$base" in frm_* | dlg_* | gui_* | MDI* | pch_gui.h | pch_test.h) continue ;; esac
    if hits=$(grep -nE "$pattern" "$f"); then
      while IFS= read -r line; do
        echo "$f:$line: a GUI-free unit includes a widget header" >&2
      done <<<"$hits"
      status=1
    fi
    case "$base" in fun_Prompt.h | fun_Prompt.cpp) continue ;; esac
    # Comments may name the door; only code counts.
    if hits=$(sed -e 's://.*$::' "$f" | grep -nE "$boxes"); then
      while IFS= read -r line; do
        echo "$f:$line: a GUI-free unit shows a box itself; hand it a TPrompter" >&2
      done <<<"$hits"
      status=1
    fi
  done < <(find "$dir" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
exit $status
