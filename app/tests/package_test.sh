#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from the build tree,
# unpacked with dpkg-deb into an empty folder, its programs run from there
# (they must find their data in ../share/papyrion and write nothing into the
# package's folders), its desktop entry, metainfo and the package itself
# checked by the distribution's tools.
#   package_test.sh BUILD_DIR CORPUS_PDF
set -euo pipefail
build=$1
document=$2

fail() {
  echo "package_test: $*" >&2
  exit 1
}
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli pdftotext; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package, made apart from the build tree's own CPack folder so that a
# packager's run and this test do not meet.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/package/papyrion_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

# What the package says about itself.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libpoppler-cpp0v5; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in libreoffice-writer-nogui libreoffice-calc-nogui xdg-utils cups-client; do
  [[ $recommends == *"$package"* ]] || fail "Recommends lacks $package: $recommends"
done

root=$work/root
mkdir "$root"
dpkg-deb -x "$deb" "$root"
usr=$root/usr
for file in bin/papyrion bin/papyrion-cli bin/papyrion-pdf \
  share/papyrion/Translate.txt share/papyrion/Email_Model.txt \
  share/papyrion/Sample_Letterhead.pdf share/papyrion/icons/save.svg \
  share/applications/papyrion.desktop share/icons/hicolor/scalable/apps/papyrion.svg \
  share/man/man1/papyrion.1.gz share/man/man1/papyrion-cli.1.gz share/man/man1/papyrion-pdf.1.gz \
  lib/systemd/user/papyrion-watch@.service \
  lib/papyrion/libpapyrion-pdf-render.so lib/papyrion/libpapyrion-pdf-print.so \
  lib/papyrion/libpapyrion-pdf-crypto.so; do
  [[ -f $usr/$file ]] || fail "the package lacks /usr/$file"
done
for size in 16 24 32 48 64 128 256; do
  [[ -f $usr/share/icons/hicolor/${size}x${size}/apps/papyrion.png ]] ||
    fail "the package lacks the ${size}x${size} icon"
done

grep -qx "ExecStart=/usr/bin/papyrion-cli --watch %f" "$usr/lib/systemd/user/papyrion-watch@.service" ||
  fail "the watch service does not start /usr/bin/papyrion-cli --watch"
# systemd checks the unit as an instance, its program pointed at the
# unpacked one (a user manager is not needed for that).
if command -v systemd-analyze >/dev/null; then
  mkdir "$work/unit"
  sed "s|^ExecStart=/usr/bin/|ExecStart=$usr/bin/|" "$usr/lib/systemd/user/papyrion-watch@.service" \
    >"$work/unit/papyrion-watch@home-user-Invoices.service"
  systemd-analyze verify --man=no "$work/unit/papyrion-watch@home-user-Invoices.service" ||
    fail "systemd-analyze rejects papyrion-watch@.service"
fi
desktop-file-validate "$usr/share/applications/papyrion.desktop" ||
  fail "desktop-file-validate rejects papyrion.desktop"
appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml ||
  fail "appstreamcli rejects the metainfo"
# Errors fail; warnings are shown but do not.
if ! lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  fail "lintian reports errors"
fi
grep '^W:' "$work/lintian.log" >&2 || true

# The programs answer without a display and without data of their own.
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
(
  unset DISPLAY WAYLAND_DISPLAY
  "$usr/bin/papyrion-cli" --version | grep -q '^papyrion-cli ' || fail "papyrion-cli --version"
  "$usr/bin/papyrion-pdf" --version | grep -q '^papyrion-pdf ' || fail "papyrion-pdf --version"
  "$usr/bin/papyrion" --version | grep -q '^papyrion ' || fail "papyrion --version"
  "$usr/bin/papyrion" --help | grep -q 'papyrion-cli' || fail "papyrion --help"
)

# A real stamping from the unpacked programs, with a user data folder of its
# own: the package's sample letterhead onto a real PDF.
mkdir -p "$work/home" "$work/data" "$work/in"
cp "$document" "$work/in/letter.pdf"
LC_ALL=nl_NL.UTF-8 HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/home/.config \
  "$usr/bin/papyrion-cli" --letterhead "$usr/share/papyrion/Sample_Letterhead.pdf" \
  --letterhead-rule all --continuation-rule none --stationery on --placement under \
  "$work/in/letter.pdf" >"$work/cli.out" 2>"$work/cli.err" ||
  { cat "$work/cli.out" "$work/cli.err" >&2; fail "the stamping from the package failed"; }
output=$work/in/letter_output.pdf
[[ -f $output ]] || fail "no output: $(cat "$work/cli.out" "$work/cli.err")"
pdftotext "$output" - | grep -q 'Papyrion Sample Stationery' ||
  fail "the output does not carry the sample letterhead"
# With a language the translation table holds, the table is found only when
# the run reads its data from share/papyrion.
! grep -q 'Language not found' "$work/cli.err" ||
  fail "the run did not find its translation table: $(cat "$work/cli.err")"

# Rendering reaches the package's own module: a thumbnail of the output.
HOME=$work/home "$usr/bin/papyrion-pdf" render "$output" 1 "$work/page1.jpg" >"$work/render.out" 2>&1 ||
  fail "rendering from the package failed: $(cat "$work/render.out")"
[[ -s $work/page1.jpg ]] || fail "rendering from the package wrote no picture"

after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[[ $before == "$after" ]] || fail "the run wrote into the package's folders: $(diff <(echo "$before") <(echo "$after"))"
echo "package_test: $(basename "$deb") passes"
