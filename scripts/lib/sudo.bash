# Sourced by the scripts that change the system (packages, package sources): SUDO runs a command
# as root, and is empty when the script already runs as root.
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
