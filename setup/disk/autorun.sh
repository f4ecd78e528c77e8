#!/bin/sh
# Run by the desktop from the root of the mounted modem disk, after it has
# asked the user: starts the launcher that lies beside this file.
cd "$(dirname "$0")" || exit 1
exec ./launcher
