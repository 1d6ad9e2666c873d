#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as a user gets them: made by cpack from this build, checked by lintian and
# the desktop and AppStream validators, unpacked into a throwaway root and run from there.
#   check.sh STEP BUILD_DIR WORK_DIR SOURCE_DIR
# STEP is one of build, lintian, metadata, game, server, appstream. The build step makes the
# packages in WORK_DIR/packages and unpacks both into WORK_DIR/root; the others read them.
set -euo pipefail
step="$1"
build="$2"
work="$3"
source="$4"
root="$work/root"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null || fail "$1 is missing (package $2; scripts/setup installs it)"
}
# contains TEXT NEEDLE WHAT: fails unless TEXT holds NEEDLE.
contains() {
  case "$1" in *"$2"*) ;; *) fail "$3 lacks \"$2\"" ;; esac
}
# Every flag a program's help names must be in its manual page.
flags_in_manual() {
  local help="$1" page="$2" text flag
  text="$(zcat "$page" | sed 's/\\-/-/g')"
  for flag in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    contains "$text" "$flag" "manual page $(basename "$page")"
  done
}
# The manual page renders without a warning from groff.
manual_renders() {
  local said
  said="$(zcat "$1" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)"
  [ -z "$said" ] || fail "$(basename "$1") does not render cleanly: $said"
}

case "$step" in
  build)
    need dpkg-shlibdeps dpkg-dev
    rm -rf "$work"
    mkdir -p "$work"
    cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; fail "cpack failed"; }
    for name in ninefleets ninefleets-server; do
      deb="$work/packages/${name}_${version}_amd64.deb"
      [ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/packages")"
      dpkg-deb --info "$deb"
      dpkg -x "$deb" "$root"
    done
    ;;

  lintian)
    need lintian lintian
    # Errors fail; warnings are shown.
    lintian --fail-on error \
      "$work"/packages/*.deb
    echo "lintian: no errors"
    ;;

  metadata)
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    entry="$root/usr/share/applications/org.ninefleets.NineFleets.desktop"
    desktop-file-validate "$entry"
    contains "$(cat "$entry")" "Exec=/usr/games/ninefleets" "the menu entry"
    appstreamcli validate --no-net --strict "$root/usr/share/metainfo/org.ninefleets.NineFleets.metainfo.xml"
    # The newest release of the metainfo and of the change log is the one being packaged.
    newest="$(grep -o -m 1 '<release version="[^"]*"' \
      "$root/usr/share/metainfo/org.ninefleets.NineFleets.metainfo.xml")"
    [ "$newest" = "<release version=\"$version\"" ] || fail "the metainfo's newest release: $newest"
    for pkg in ninefleets ninefleets-server; do
      top="$(zcat "$root/usr/share/doc/$pkg/changelog.gz" | head -n 1)"
      contains "$top" "($version)" "the change log of $pkg"
    done
    for size in 48 64 128 256; do
      png="$root/usr/share/icons/hicolor/${size}x${size}/apps/ninefleets.png"
      [ -f "$png" ] || fail "no $size px icon"
      # A PNG's width and height are the big-endian words at bytes 16 and 20.
      read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
      [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the $size px icon is $w x $h"
    done
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/ninefleets.svg" ] || fail "no scalable icon"
    for pkg in ninefleets ninefleets-server; do
      contains "$(cat "$root/usr/share/doc/$pkg/copyright")" "License: GPL-3.0-or-later" \
        "the copyright file of $pkg"
    done
    ;;

  game)
    game="$root/usr/games/ninefleets"
    said="$("$game" --version)"
    [ "$said" = "ninefleets $version" ] || fail "--version said \"$said\""
    help="$("$game" --help)"
    contains "$help" "--version" "the game's help"
    flags_in_manual "$help" "$root/usr/share/man/man6/ninefleets.6.gz"
    manual_renders "$root/usr/share/man/man6/ninefleets.6.gz"
    # A whole match from the main menu, played by the installed program on its installed assets.
    mkdir -p "$work/play"
    (cd "$work/play" && "$game" --headless --script "$source/tests/scripts/single_match.txt" \
      --data "$work/play/data" --lang en --seed 3 2>"$work/play/stderr") ||
      { cat "$work/play/stderr"; fail "the installed game's match failed"; }
    contains "$(cat "$work/play/data/ninefleets.log")" \
      "assets from $root/usr/share/ninefleets/assets" "the installed game's log"
    ;;

  server)
    server="$root/usr/sbin/ninefleets-server"
    said="$("$server" --version)"
    [ "$said" = "ninefleets-server $version" ] || fail "--version said \"$said\""
    help="$("$server" --help)"
    contains "$help" "--listen" "the server's help"
    flags_in_manual "$help" "$root/usr/share/man/man8/ninefleets-server.8.gz"
    manual_renders "$root/usr/share/man/man8/ninefleets-server.8.gz"
    deb="$work/packages/ninefleets-server_${version}_amd64.deb"
    control="$work/control"
    rm -rf "$control"
    dpkg-deb -e "$deb" "$control"
    contains "$(cat "$control/conffiles")" "/etc/default/ninefleets-server" "the conffiles"
    # The request secret is made on the machine at install time, never shipped.
    if dpkg-deb -c "$deb" | grep -q 'etc/ninefleets-server'; then
      fail "the package ships a request secret"
    fi
    contains "$(cat "$control/postinst")" "umask 077" "the postinst"
    unit="$(cat "$root/lib/systemd/system/ninefleets-server.service")"
    for line in "User=ninefleets-server" "EnvironmentFile=-/etc/default/ninefleets-server" \
      'ExecStart=/usr/sbin/ninefleets-server $NINEFLEETS_SERVER_FLAGS' "LimitNOFILE="; do
      contains "$unit" "$line" "the systemd unit"
    done
    # The default flags name the secret the package makes.
    flags="$(. "$root/etc/default/ninefleets-server" && echo "$NINEFLEETS_SERVER_FLAGS")"
    contains "$flags" "--secret-file /etc/ninefleets-server/secret" "the default flags"
    ;;

  appstream)
    need appstreamcli appstream
    # appstreamcli reads the system's own folders only: show it the unpacked ones in their place,
    # in a mount namespace of this test alone.
    if ! unshare --mount --map-root-user true 2>/dev/null; then
      echo "no mount namespaces here: the component lookup is skipped"
      exit 77
    fi
    said="$(unshare --mount --map-root-user sh -c '
      mount --bind "$1/usr/share/metainfo" /usr/share/metainfo &&
      mount --bind "$1/usr/share/applications" /usr/share/applications &&
      appstreamcli get --no-cache --cachepath "$2" org.ninefleets.NineFleets' \
      sh "$root" "$work/appstream-cache")" || fail "appstreamcli get failed: $said"
    echo "$said"
    contains "$said" "Identifier: org.ninefleets.NineFleets [desktop-application]" "appstreamcli get"
    contains "$said" "Icon: ninefleets" "appstreamcli get"
    ;;

  *)
    fail "unknown step $step"
    ;;
esac
