# Shared by scripts/play and scripts/test: installs the Debian packages the project needs, if missing.
set -euo pipefail

KOLORUNDELL_PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-xkb-utils imagemagick x11-utils libxfixes-dev weston libwayland-dev
  libpulse-dev pulseaudio
  libpng-dev desktop-file-utils appstream lintian dpkg-dev file valgrind
)

kolorundell_install_packages() {
  local missing=()
  local p
  for p in "${KOLORUNDELL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

kolorundell_jobs() {
  nproc 2>/dev/null || echo 2
}
