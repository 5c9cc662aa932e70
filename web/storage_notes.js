// SPDX-License-Identifier: MIT
// What the page says, in words, about where its files are kept: a line when the browser
// refuses its storage (the files last only as long as the session), a line when the site's
// storage is full (what was not kept, and what to do), and the "Clear LPT1.TXT" control that
// empties the print file after asking, never touching FILE.DAT.
'use strict';

window.kovadrinStorageNotes = (files, { afterwards = () => {} } = {}) => {
  const kPrintFile = 'LPT1.TXT';
  const note = document.getElementById('storage-note');
  const clearButton = document.getElementById('clear-printout');

  const say = (text) => {
    note.textContent = text;
    note.hidden = false;
  };
  let refused = false;
  files.then((store) => {
    if (store.kept) return;
    refused = true;
    say('This browser does not let the page keep its files: FILE.DAT and LPT1.TXT last only ' +
      'until the page is closed or reloaded. Download them to keep them.');
  });

  clearButton.addEventListener('click', async () => {
    const asked = `Empty ${kPrintFile}? Every printed page in it is deleted (download it ` +
      'first to keep them). FILE.DAT stays as it is.';
    if (confirm(asked)) {
      try {
        await (await files).replace(kPrintFile, new Uint8Array(0));
        if (!refused) note.hidden = true;
      } catch (error) {
        alert(`${kPrintFile} could not be emptied: ${error.message}`);
      }
    }
    afterwards();
  });

  return {
    // The site's storage was full when `name` was to be written; nothing of it was kept.
    full: (name) => {
      const what = name === kPrintFile
        ? 'The latest printout was not kept in LPT1.TXT'
        : 'FILE.DAT was not changed';
      say(`The browser's storage for this page is full. ${what}. Download LPT1.TXT to keep ` +
        'its printouts, then empty it with "Clear LPT1.TXT" to make room.');
    },
  };
};
