#!/usr/bin/env bash
# The Debian package: built with CPack, checked by lintian, unpacked into a scratch root and
# its programs run from there; `make install` must install the very same files.
source "$(dirname "$0")/lib.sh"

(cd "$WORK" && cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || fail "cpack: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK"/pkg/viewer_*.deb)

# lintian: no error, and no warning but those that only matter for an upload to Debian's
# archive (a first upload there closes the bug that asked for the package).
not_serious='initial-upload-closes-no-bugs'
status=0
lintian --no-tag-display-limit "$deb" >"$WORK/lintian.log" 2>&1 || status=$?
((status < 2)) || fail "lintian could not check the package: $(cat "$WORK/lintian.log")"  # 1: it found errors
serious=$(grep -E '^(E|W): ' "$WORK/lintian.log" | grep -Ev ": ($not_serious)( |$)" || true)
[[ -z $serious ]] || fail "lintian: $serious"

dpkg -x "$deb" "$WORK/root"
for f in usr/bin/viewer usr/bin/viewer-pack usr/share/man/man1/viewer.1.gz usr/share/man/man1/viewer-pack.1.gz \
  usr/share/doc/viewer/copyright usr/share/doc/viewer/changelog.Debian.gz \
  usr/share/vim/vimfiles/syntax/viewermarkup.vim usr/share/vim/vimfiles/ftdetect/viewermarkup.vim \
  usr/share/viewer/editors/viewer-markup.tmLanguage.json usr/share/viewer/editors/viewer-markup.sublime-syntax usr/share/viewer/viewer.magic; do
  [[ -e $WORK/root/$f ]] || fail "the package has no $f"
done
pages=("$(dirname "$0")"/../../man/*.[0-9])
[[ -e ${pages[0]} ]] || fail "no man pages in the source tree"
for page in "${pages[@]}"; do
  name=$(basename "$page")
  [[ -e $WORK/root/usr/share/man/man${name##*.}/$name.gz ]] || fail "the package has no man page for $page"
done
expect_match "$("$WORK/root/usr/bin/viewer" --version)" "viewer 0.1.0" "the installed viewer's version"
expect_eq "$("$WORK/root/usr/bin/viewer" --export txt | sed -n 1p | tr -s ' ')" " A tour of the viewer" "the installed viewer's export"
[[ $(zcat "$WORK/root/usr/share/man/man1/viewer.1.gz") == *'allow\-commands'* ]] || fail "the man page has no --allow-commands"
depends=$(dpkg-deb -f "$deb" Depends)
expect_match "$depends" "libc6 (>=" "the package's dependencies"
# The C++ runtime: in the programs, and the package names the GCC it came from as dpkg knows it;
# or shared, and a dependency.
built_using=$(dpkg-deb -f "$deb" Built-Using)
if [[ ${STATIC_RUNTIME:-OFF} == ON ]]; then
  for program in viewer viewer-pack; do
    needed=$(readelf -d "$WORK/root/usr/bin/$program" | grep -oE 'NEEDED.*\[.*\]' | tr '\n' ' ')
    [[ $needed != *libstdc++* && $needed != *libgcc_s* ]] || fail "$program loads the C++ runtime: $needed"
  done
  [[ $depends != *libstdc++* ]] || fail "the package depends on the C++ runtime it carries: $depends"
  gcc=$(dpkg-query -W -f='${source:Package}' libstdc++-"$(gcc -dumpversion | cut -d. -f1)"-dev)
  expect_eq "$built_using" "$gcc (= $(dpkg-query -W -f='${source:Version}' "$gcc"))" "the package's Built-Using"
else
  expect_match "$depends" "libstdc++6" "the package's dependencies"
  expect_eq "$built_using" "" "the package's Built-Using"
fi

# A self-displaying program is the viewer without its debug information and the document.
# debug_sections FILE: the names of FILE's debug and symbol-table sections.
debug_sections() { readelf -S --wide "$1" | grep -oE '\.(debug_[a-z_]+|symtab)' | sort -u | tr '\n' ' '; }
printf 'A note\r\n' >"$WORK/note.txt"
"$WORK/root/usr/bin/viewer-pack" --native -o "$WORK/note" "$WORK/note.txt" || fail "the installed viewer-pack --native"
expect_eq "$(debug_sections "$WORK/note")" "" "the sections of an installed self-displaying program"
if [[ ${SPLIT_DEBUG_INFO:-OFF} == ON ]]; then
  "$BUILD/viewer-pack" --native -o "$WORK/note-built" "$WORK/note.txt" || fail "viewer-pack --native"
  expect_eq "$(debug_sections "$WORK/note-built")" "" "the sections of a self-displaying program from the build tree"
fi

# make install: the same files, byte for byte, as the package puts under /usr.
cmake --install "$BUILD" --prefix "$WORK/installed/usr" --strip >"$WORK/install.log" 2>&1 || fail "cmake --install: $(cat "$WORK/install.log")"
listing() { (cd "$1" && find . \( -type f -o -type l \) -print0 | sort -z | xargs -0 md5sum); }
diff <(listing "$WORK/root") <(listing "$WORK/installed") >"$WORK/install.diff" || \
  fail "make install and the package differ (< package, > make install): $(cat "$WORK/install.diff")"
expect_match "$depends" "libtinfo6" "the package's dependencies"
pass
