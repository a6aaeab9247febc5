#!/bin/sh
# Runs every page test; installs the pinned npm packages first when they are missing.
set -e
cd "$(dirname "$0")"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund
fi
exec node --test --test-reporter=spec --test-concurrency=3 "$@"
