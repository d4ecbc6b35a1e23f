#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's Emscripten (with node-acorn,
# which its JavaScript optimiser loads from /usr/share/nodejs), urdfdom's header-only model
# classes (the browser builds robots with them), Chromium for the browser
# tests, and gzip for the transfer-size measure. Only missing packages are installed.
set -euo pipefail

packages=(emscripten node-acorn chromium gzip liburdfdom-headers-dev)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "web setup: installing ${missing[*]}"
  as_root=(env)
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
