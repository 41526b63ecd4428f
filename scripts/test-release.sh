#!/usr/bin/env bash
# The release checks:
#  1. packages the existing test builds (scripts/release.sh --linux-build --windows-build);
#  2. makes a second release from a clean clone of the committed sources in another folder, with
#     another umask and time zone, building only the shipped targets, and requires every file in
#     dist/ to be byte-identical to the first (diffoscope, when installed, shows what differs),
#     but for SHA256SUMS.asc: both releases are signed by a throwaway key, which gpgv checks;
#  3. runs the papers test on both builds (tests/papers/check_papers.py: COPYRIGHT names every
#     component of every shipped binary with its licence), checks that the source archive holds
#     the recipe and that each Debian source package the Windows build compiled is in the release
#     whole; checks the Windows binaries' version resources and imports, that liblo's DLL, when the
#     Windows build made it, is in the zip with its licence, and the package with lintian
#     --pedantic (any tag but an explained override fails);
#  4. unpacks each archive into an empty folder and runs the packaged tool's `info` and
#     `validate --strict --seconds 1` on the packaged plugin, found without --plugin (the Windows
#     zip under Wine on a private Xvfb display, where the live window also starts for its --help,
#     finding the DLLs it imports beside it), and does the same from the .deb unpacked into a
#     scratch root with dpkg-deb -x; each packaged tool's --version names the commit;
#  5. NEWS.md is in every archive, the package's changelog has the project's version, its
#     Maintainer is on no reserved domain and it has a Homepage.
# Both releases are made from committed sources: commit before running it.
# Usage: scripts/test-release.sh
#   GLINTARY_LINUX_BUILD=<dir>    Linux test build to package (default: build)
#   GLINTARY_WINDOWS_BUILD=<dir>  Windows test build to package (default: build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
linux_build=$(cd "${GLINTARY_LINUX_BUILD:-build}" && pwd)
windows_build=$(cd "${GLINTARY_WINDOWS_BUILD:-build-win}" && pwd)

scripts/install-deps.sh lintian zip unzip wine wine64 xvfb gnupg gpgv \
  libxrender1 libxrandr2 libxi6 libxcursor1 libxxf86vm1 libxcomposite1 libxinerama1 libxfixes3

work=$(mktemp -d /tmp/glintary-release-test.XXXXXX)
. "$root/scripts/wine-session.sh"
stop() {
  wine_session_stop
  [ -z "${GNUPGHOME:-}" ] || gpgconf --kill gpg-agent 2>/dev/null || true  # the throwaway key's agent
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM HUP  # through the EXIT trap, so nothing is left running

# Both releases of one commit, with its date, even if HEAD moves meanwhile.
commit=$(git rev-parse HEAD)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")

# Both releases signed by a throwaway key in a keyring of their own, as a publisher's key would.
export GNUPGHOME=$work/gnupg GLINTARY_SIGNING_KEY=release-test@ovrin-video.org
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "Glintary release test <$GLINTARY_SIGNING_KEY>" ed25519 sign 1d
gpg --batch --export "$GLINTARY_SIGNING_KEY" >"$work/release-test-key.gpg"

echo "== Release from the test builds"
scripts/release.sh --linux-build "$linux_build" --windows-build "$windows_build" --dist "$work/first"

echo "== Second release: clean clone, umask 077, another time zone, shipped targets only"
git clone -q --no-local --no-checkout "$root" "$work/clone"
git -C "$work/clone" checkout -q "$commit"
# One cache of Debian source packages for both Windows builds.
export GLINTARY_DEBIAN_SOURCE_CACHE=${GLINTARY_DEBIAN_SOURCE_CACHE:-$root/.cache/debian-sources}
(umask 077 && cd "$work/clone" && TZ=Pacific/Chatham scripts/release.sh --dist "$work/second")

failed=0
for file in "$work"/first/*; do
  name=$(basename "$file")
  [ "$name" != SHA256SUMS.asc ] || continue  # a signature holds its time: checked with gpgv below
  if ! cmp -s "$file" "$work/second/$name"; then
    echo "DIFFERS: $name" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --max-report-size 200000 "$file" "$work/second/$name" | head -n 200 >&2 || true
    fi
    failed=1
  fi
done
if ! diff <(cd "$work/first" && ls) <(cd "$work/second" && ls) >&2; then
  echo "the two releases have different files" >&2
  failed=1
fi
[ "$failed" = 0 ] || { echo "the two releases differ" >&2; exit 1; }
echo "identical: $(cd "$work/first" && ls | tr '\n' ' ')"
(cd "$work/first" && sha256sum --check --quiet SHA256SUMS)
for release in first second; do
  if ! gpgv --keyring "$work/release-test-key.gpg" "$work/$release/SHA256SUMS.asc" "$work/$release/SHA256SUMS" \
       >"$work/gpgv.txt" 2>&1; then
    cat "$work/gpgv.txt" >&2
    echo "gpgv does not verify the $release release's SHA256SUMS.asc" >&2
    exit 1
  fi
  echo "$release: $(grep -m1 'Good signature' "$work/gpgv.txt")"
done

version=$(sed -n 's/^project(Glintary VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
version_line="$version ($(git rev-parse --short=7 "$commit"))"  # what --version and the resources say
dist=$work/first

echo "== The papers: COPYRIGHT names every component of every shipped binary"
python3 tests/papers/check_papers.py packaging/copyright "$linux_build" "$windows_build"

echo "== The sources beside the release"
tar -tzf "$dist/glintary-$version-source.tar.gz" >"$work/source-files.txt"
for recipe in CMakeLists.txt scripts/build-windows.sh cmake/GlintaryDeps.cmake packaging/copyright; do
  grep -qx "glintary-$version/$recipe" "$work/source-files.txt" ||
    { echo "glintary-$version-source.tar.gz lacks $recipe" >&2; exit 1; }
done
# Every source package the Windows build compiled is there whole: dpkg-source unpacks it, checking
# each file's checksum against the .dsc.
mkdir "$work/sources"
for package in "$windows_build"/debian-sources/*/package; do
  dsc=$(basename "$(ls "$package"/*.dsc)")
  [ -f "$dist/$dsc" ] || { echo "the release lacks $dsc, which the Windows build compiled" >&2; exit 1; }
  dpkg-source -x "$dist/$dsc" "$work/sources/${dsc%.dsc}" >"$work/dpkg-source.log" 2>&1 ||
    { cat "$work/dpkg-source.log" >&2; echo "$dsc does not unpack" >&2; exit 1; }
  echo "$dsc: unpacks"
done

echo "== The Debian package under lintian"
# Info and pedantic tags shown too (some of the hardening tags are only info): the package shows
# none but its overrides, each explained in packaging/lintian-overrides.
if ! report=$(lintian --fail-on error --pedantic --display-info --tag-display-limit 0 "$dist/glintary_${version}_amd64.deb"); then
  echo "$report" >&2
  exit 1
fi
if [ -n "$report" ]; then
  echo "$report" >&2
  echo "lintian --pedantic tags the package (above): fix it, or override the tag with its reason" >&2
  exit 1
fi
if grep -q ': hardening-' <<<"$report"; then
  echo "the package's binaries miss Debian's hardening (lintian's hardening-* tags above)" >&2
  exit 1
fi

# check_tool <label> <command...>: info, then validate --strict, both on the plugin the packaged
# tool finds by itself.
check_tool() {
  echo "-- $1: info"
  "${@:2}" info >"$work/info.txt"
  grep -q "Glintary" "$work/info.txt" || { cat "$work/info.txt" >&2; echo "$1: info does not name Glintary" >&2; exit 1; }
  echo "-- $1: validate --strict --seconds 1"
  if ! "${@:2}" validate --strict --seconds 1 >"$work/validate.txt" 2>&1; then
    cat "$work/validate.txt" >&2
    echo "$1: validate failed" >&2
    exit 1
  fi
  tail -n 1 "$work/validate.txt"
}

echo "== Linux archive, unpacked into an empty folder"
mkdir "$work/linux"
tar -xzf "$dist/glintary-$version-linux-x86_64.tar.gz" -C "$work/linux"
linux_dir=$work/linux/glintary-$version-linux-x86_64
(cd "$work" && check_tool "tar.gz" "$linux_dir/glintary")
# check_version <label> <command...>: the version line names the release's commit.
check_version() {
  local line
  line=$("${@:2}" --version | tr -d '\r')
  [ "$line" = "glintary $version_line" ] || { echo "$1: --version says '$line', not 'glintary $version_line'" >&2; exit 1; }
  echo "-- $1: $line"
}
check_version "tar.gz" "$linux_dir/glintary"

echo "== The Linux README's packages: every needed library in their files, none listed for nothing"
# Without the network: the listed packages' file lists (dpkg -L) of this machine, which built them.
# One entry per line, its alternatives ("a | b") separated by spaces.
packages=$(scripts/linux-readme-packages.sh "$linux_dir/README.txt")
[ -n "$packages" ] || { echo "the Linux README lists no package" >&2; exit 1; }
needed=$(for binary in "$linux_dir/glintary" "$linux_dir/glintary-live" "$linux_dir/Ovrin_Glintary.so"; do
  readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
done | sort -u)
declare -A used
while read -r library; do
  holder=
  while read -r entry; do
    for package in $entry; do
      # grep reads the whole list (no -q): dpkg stopped by a closed pipe would fail the pipeline.
      if dpkg -L "$package" 2>/dev/null | grep -Fx -e "/lib/x86_64-linux-gnu/$library" -e "/lib64/$library" \
           -e "/usr/lib/x86_64-linux-gnu/$library" -e "/usr/lib64/$library" >/dev/null; then
        holder=$package
        used[$entry]=1
      fi
    done
  done <<<"$packages"
  [ -n "$holder" ] || { echo "$library, which the Linux binaries need, is in none of the README's packages" >&2; exit 1; }
  echo "$library: $holder"
done <<<"$needed"
while read -r entry; do
  [ -n "${used[$entry]:-}" ] || { echo "the Linux README lists $entry, which holds no needed library" >&2; exit 1; }
done <<<"$packages"

echo "== Linux binaries without .comment, their debug files by build id"
mkdir "$work/linux-debug"
tar -xzf "$dist/glintary-$version-linux-x86_64-debug.tar.gz" -C "$work/linux-debug"
for binary in "$linux_dir/glintary" "$linux_dir/glintary-live" "$linux_dir/Ovrin_Glintary.so"; do
  ! readelf -S "$binary" | grep -qF ' .comment' || { echo "$binary keeps its .comment section" >&2; exit 1; }
  id=$(readelf -n "$binary" | sed -n 's/^ *Build ID: *//p')
  debug=$work/linux-debug/glintary-$version-linux-x86_64-debug/.build-id/${id:0:2}/${id:2}.debug
  [ -n "$id" ] && [ -f "$debug" ] || { echo "no debug file .build-id/${id:0:2}/${id:2}.debug of $binary" >&2; exit 1; }
  echo "$(basename "$binary"): .build-id/${id:0:2}/${id:2}.debug"
done

echo "== Debian package, unpacked into a scratch root"
dpkg-deb -x "$dist/glintary_${version}_amd64.deb" "$work/debroot"
test -f "$work/debroot/usr/lib/glintary/Ovrin_Glintary.so"
(cd "$work" && check_tool ".deb" "$work/debroot/usr/bin/glintary")
check_version ".deb" "$work/debroot/usr/bin/glintary"

echo "== Windows archive: version resources and imports"
mkdir "$work/windows"
unzip -q "$dist/glintary-$version-windows-x64.zip" -d "$work/windows"
windows_dir=$work/windows/glintary-$version-windows-x64
for binary in "$windows_dir"/*.dll "$windows_dir"/*.exe; do
  file=$(basename "$binary")
  imports=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | sort -u | tr '\n' ' ')
  if [[ $file == liblo-*.dll ]]; then  # liblo's DLL beside the live window: not ours, so not branded
    [ -f "$windows_dir/liblo-COPYING.txt" ] || { echo "$file ships without liblo-COPYING.txt" >&2; exit 1; }
    echo "$file: imports $imports"
    continue
  fi
  # The string table of the version resource (UTF-16): each name followed by its value.
  resource=$(strings -el "$binary")
  for pair in "CompanyName=Ovrin" "ProductName=Ovrin Glintary" "FileVersion=$version.0" \
              "ProductVersion=$version_line" "OriginalFilename=$file"; do
    key=${pair%%=*}
    value=$(grep -A1 -x "$key" <<<"$resource" | sed -n 2p)
    [ "$value" = "${pair#*=}" ] || { echo "$file: $key is '$value', not '${pair#*=}'" >&2; exit 1; }
  done
  echo "$file: version $version.0, imports $imports"
  if [ "$file" = Ovrin_Glintary.dll ]; then  # a plugin brings nothing but itself into a host
    extra=$(tr ' ' '\n' <<<"$imports" | grep -vxE 'KERNEL32.DLL|OPENGL32.DLL|MSVCRT.DLL|' || true)
    [ -z "$extra" ] || { echo "$file imports more than KERNEL32, OPENGL32 and MSVCRT: $extra" >&2; exit 1; }
  fi
done

# The papers have Windows line ends: every line ends in CR LF.
for paper in README.txt NEWS.md LICENSE COPYRIGHT liblo-COPYING.txt; do
  [ -f "$windows_dir/$paper" ] || { [ "$paper" = liblo-COPYING.txt ] && continue; echo "the zip lacks $paper" >&2; exit 1; }
  if grep -q $'[^\r]$\|^$' "$windows_dir/$paper"; then
    echo "the zip's $paper has lines that do not end in CR LF" >&2
    exit 1
  fi
done

# The zip keeps one shape: liblo's DLL is in it whenever the Windows build made it.
for library in "$windows_build"/bin/liblo-*.dll; do
  [ -e "$library" ] || continue
  [ -f "$windows_dir/$(basename "$library")" ] || { echo "the zip lacks $(basename "$library")" >&2; exit 1; }
done

echo "== Release notes and the package's papers"
# NEWS.md in every archive; the package's changelog, made from it, of this version; the package's
# Maintainer on no reserved domain (RFC 2606, RFC 6761) and its Homepage given.
for news in "$linux_dir/NEWS.md" "$windows_dir/NEWS.md" "$work/debroot/usr/share/doc/glintary/NEWS.md"; do
  tr -d '\r' <"$news" | grep -x "## $version (.*)" >/dev/null || { echo "$news has no entry for $version" >&2; exit 1; }
done
zcat "$work/debroot/usr/share/doc/glintary/changelog.gz" >"$work/changelog"  # dpkg reads a file, not a pipe
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$version" ] || { echo "the package's changelog says $changelog_version" >&2; exit 1; }
maintainer=$(dpkg-deb -f "$dist/glintary_${version}_amd64.deb" Maintainer)
if grep -qiE '@([^>]*\.)?(example|test|invalid|localhost|local)>|@example\.(com|net|org)>' <<<"$maintainer"; then
  echo "the package's Maintainer, $maintainer, is on a reserved domain" >&2
  exit 1
fi
[ -n "$(dpkg-deb -f "$dist/glintary_${version}_amd64.deb" Homepage)" ] || { echo "the package has no Homepage" >&2; exit 1; }
echo "NEWS.md in every archive; changelog $changelog_version; Maintainer $maintainer"

echo "== Windows archive under Wine"
wine_session_start "$windows_build/wine-prefix" "$work"
(cd "$windows_dir" && check_tool "zip" wine ./glintary.exe)
(cd "$windows_dir" && check_version "zip" wine ./glintary.exe)
# The loader resolves every DLL the live window imports in the unpacked folder (Wine fails to start
# it otherwise).
echo "-- zip: glintary-live.exe --help"
(cd "$windows_dir" && wine ./glintary-live.exe --help >"$work/live-help.txt" 2>&1) ||
  { cat "$work/live-help.txt" >&2; echo "zip: glintary-live.exe --help failed" >&2; exit 1; }
grep -q "A live window" "$work/live-help.txt" ||
  { cat "$work/live-help.txt" >&2; echo "zip: glintary-live.exe --help printed no help" >&2; exit 1; }
echo "release checks passed"
