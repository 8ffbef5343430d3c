#!/usr/bin/env bash
# Installs the build into a scratch folder and checks the desktop files there: the desktop
# entry validates, the file types install with update-mime-database and name the program's
# extensions, and the program finds its companions. scripts/check-install-files.sh <build dir>
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch" cmake --install "$build" --prefix /usr >/dev/null
root="$scratch/usr"
desktop-file-validate "$root/share/applications/vesktal.desktop"
update-mime-database "$root/share/mime"
grep -q 'application/x-quorvane-form:\*\.fdc' "$root/share/mime/globs2"
grep -q 'application/x-quorvane-template:\*\.qvt' "$root/share/mime/globs2"
for file in vesktal libtintrel.so Vesktal.eng Templates/template1.qvt help/index.html; do
    test -e "$root/lib/vesktal/$file"
done
test "$(readlink -f "$root/bin/vesktal")" = "$(readlink -f "$root/lib/vesktal/vesktal")"
echo "install files: ok"
