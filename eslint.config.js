// Lint rules for the pages (src/) and their tests (tests/pages/). The tools are installed with the
// page tests' packages, so they are loaded from there; run through scripts/lint-pages.
const fs = require('node:fs');
const path = require('node:path');
const { createRequire } = require('node:module');

const fromPageTests = createRequire(path.join(__dirname, 'tests', 'pages', 'package.json'));
const js = fromPageTests('@eslint/js');
const globals = fromPageTests('globals');

// The names that i18n.js, the script every page loads first, shares with the page scripts: the
// list in its "exported" comment.
function sharedPageNames() {
  const source = fs.readFileSync(path.join(__dirname, 'src', 'i18n.js'), 'utf8');
  const list = /\/\* exported ([^*]+)\*\//.exec(source);
  if (!list) throw new Error('src/i18n.js has no /* exported ... */ list');
  return Object.fromEntries(
    list[1]
      .split(/[\s,]+/)
      .filter(Boolean)
      .map((name) => [name, 'readonly']),
  );
}
const shared = sharedPageNames();

const common = {
  ...js.configs.recommended.rules,
  eqeqeq: ['error', 'always'],
  'no-var': 'error',
  'prefer-const': 'error',
  'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
  strict: ['error', 'global'],
};

// One way of writing a page script: top-level declarations under 'use strict', never a script
// wrapped in a function that it calls at once.
const pageStyle = {
  'no-restricted-syntax': [
    'error',
    {
      selector: 'Program > ExpressionStatement > CallExpression[callee.type=/FunctionExpression$/]',
      message: 'Write page scripts at the top level under "use strict", not inside a function called at once.',
    },
  ],
};

module.exports = [
  {
    files: ['src/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: { ...globals.browser } },
    rules: { ...common, ...pageStyle, 'no-shadow': 'error' },
  },
  {
    // Page scripts run after i18n.js and use what it shares.
    files: ['src/**/*.js'],
    ignores: ['src/i18n.js'],
    languageOptions: { globals: shared },
  },
  {
    // Node's test runner, with functions that run inside the page (page.evaluate) beside it.
    files: ['tests/pages/**/*.js', 'eslint.config.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'commonjs',
      globals: { ...globals.node, ...globals.browser, ...shared },
    },
    rules: { ...common, strict: 'off' },
  },
];
