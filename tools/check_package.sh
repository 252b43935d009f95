#!/usr/bin/env bash
# Builds the Debian package in build/release and checks it: lintian finds no error in it, it holds
# the program, its manual page, copyright and changelog (as does a plain `cmake --install`), the
# packaged program decides the bundled example as the built one does, and the packaged manual
# page renders without a warning.
#   tools/check_package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

cd "$root"
cmake --workflow --preset example >/dev/null
cd build/release
rm -f satsweep_*.deb
cpack -G DEB
debs=(satsweep_*.deb)
deb=${debs[0]}

lintian --fail-on error --tag-display-limit 0 "$deb"

contents=$(dpkg-deb --contents "$deb")
for path in usr/bin/satsweep usr/share/man/man1/satsweep.1.gz usr/share/doc/satsweep/copyright \
  usr/share/doc/satsweep/changelog.Debian.gz; do
  if ! grep -q " \./$path\$" <<<"$contents"; then
    echo "$deb lacks $path" >&2
    exit 1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb --extract "$deb" "$scratch/root"

# run_in DIR PROGRAM: the program on the bundled example in a folder of its own.
run_in() {
  mkdir "$1"
  cp "$root/examples/input_date.txt" "$1/"
  (cd "$1" && "$2" >/dev/null)
}
run_in "$scratch/packaged" "$scratch/root/usr/bin/satsweep"
run_in "$scratch/built" "$PWD/satsweep"
if ! diff <(grep -v '^Time : ' "$scratch/packaged/result.txt") \
  <(grep -v '^Time : ' "$scratch/built/result.txt"); then
  echo "the packaged program's report differs from the built program's" >&2
  exit 1
fi

# A plain install puts the same files under its prefix.
cmake --install . --prefix "$scratch/prefix" >/dev/null
for path in bin/satsweep share/man/man1/satsweep.1.gz share/doc/satsweep/copyright \
  share/doc/satsweep/changelog.Debian.gz; do
  if [[ ! -f $scratch/prefix/$path ]]; then
    echo "cmake --install does not install $path" >&2
    exit 1
  fi
done

page=$scratch/root/usr/share/man/man1/satsweep.1.gz
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/page.txt")
if [[ -n $warnings ]] || ! grep -q '^NAME' "$scratch/page.txt"; then
  echo "the manual page does not render cleanly:" >&2
  echo "$warnings" >&2
  exit 1
fi
echo "package: $deb checked"
