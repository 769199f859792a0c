#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run, when any is missing.
# Uses sudo when not run as root.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    juce-modules-source libcurl4-gnutls-dev zlib1g-dev libpng-dev libjpeg-dev
    libgtest-dev libcpp-httplib-dev fonts-inter
    libx11-dev xvfb xauth x11-utils procps
    unzip zip
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
