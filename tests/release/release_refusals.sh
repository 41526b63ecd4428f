#!/usr/bin/env bash
# What scripts/release.sh refuses before it builds or deletes anything, in a clone of the committed
# sources: a tree with uncommitted changes, a version tag that is not the project's version, and a
# --dist folder that holds anything but release files (which must survive). The accepted cases stop
# at the next check, on a folder that is no release build.
# Usage: release_refusals.sh <source tree> <scratch folder>
set -euo pipefail
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
git clone -q --no-local "$src" "$work/clone" 2>/dev/null
git -C "$work/clone" checkout -q --detach "$(git -C "$src" rev-parse HEAD)"
clone=$work/clone
mkdir -p "$work/not-a-release-build" && : >"$work/not-a-release-build/CMakeCache.txt"
# The accepted cases run on into release.sh's package check, which installs what is missing.
packaged_tools=1
for package in zip dpkg-dev binutils-mingw-w64-x86-64; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || packaged_tools=0
done
version=$(sed -n 's/^project(Glintary VERSION \([0-9.]*\).*/\1/p' "$clone/CMakeLists.txt")
failed=0

reset_clone() {
  git -C "$clone" reset -q --hard && git -C "$clone" clean -q -fdx
  git -C "$clone" tag -l | xargs -r git -C "$clone" tag -d >/dev/null
}
# release <dist folder>: release.sh on the clone, its messages in $work/out.txt.
release() {
  "$clone/scripts/release.sh" --linux-build "$work/not-a-release-build" \
    --windows-build "$work/not-a-release-build" --dist "$1" >"$work/out.txt" 2>&1
}

# Name | how the case is set up (shell) | the message release.sh stops with.
cases=(
  "uncommitted change|echo changed >>\"\$clone/README.md\"|not committed"
  "untracked file|: >\"\$clone/notes.txt\"|not committed"
  "tag of another version|git -C \"\$clone\" tag v99.0.0|tagged v99.0.0"
  "folder of other files|mkdir \"\$dist\" && echo mine >\"\$dist/thesis.txt\"|holds thesis.txt"
  "release folder with a subfolder|mkdir -p \"\$dist/photos\" && : >\"\$dist/SHA256SUMS\"|holds photos"
  "a file, not a folder|echo mine >\"\$dist\"|is not a folder"
  "accepted: tag of its own version, new folder|git -C \"\$clone\" tag v$version|is not a release build"
  "accepted: empty folder|mkdir \"\$dist\"|is not a release build"
  "accepted: an earlier release|mkdir \"\$dist\" && echo old >\"\$dist/glintary-0.9-linux-x86_64.tar.gz\" && (cd \"\$dist\" && sha256sum glintary-0.9-linux-x86_64.tar.gz >SHA256SUMS && echo x >notes-listed.txt && sha256sum notes-listed.txt >>SHA256SUMS)|is not a release build"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name setup expected <<<"$case"
  if [[ $name == accepted:* ]] && [ "$packaged_tools" = 0 ]; then
    echo "skip $name: release.sh would install zip, dpkg-dev or binutils-mingw-w64-x86-64 first"
    continue
  fi
  reset_clone
  dist=$work/dist
  rm -rf "$dist"
  eval "$setup"
  before=$(find "$dist" -exec stat -c '%n %s' {} + 2>/dev/null | sort || true)
  if release "$dist"; then
    echo "FAIL $name: release.sh went on" >&2
    failed=1
  elif ! grep -qF -- "$expected" "$work/out.txt"; then
    echo "FAIL $name: no '$expected' in:" >&2
    cat "$work/out.txt" >&2
    failed=1
  elif [ "$(find "$dist" -exec stat -c '%n %s' {} + 2>/dev/null | sort || true)" != "$before" ]; then
    echo "FAIL $name: --dist was changed" >&2
    failed=1
  else
    echo "ok   $name: $(grep -F -- "$expected" "$work/out.txt" | head -n 1)"
  fi
done
exit $failed
