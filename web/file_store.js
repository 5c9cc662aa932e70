// SPDX-License-Identifier: MIT
// The page's files, FILE.DAT and LPT1.TXT, in the browser's IndexedDB for the page's origin:
// a store limited by the site's disk quota, shared by every tab of the page, whose
// transactions are atomic and run one at a time across tabs when they write the same object
// store. FILE.DAT is one record, replaced whole. LPT1.TXT is one record per printed page, each
// added under its own transaction (the cross-tab lock), with keys in the order written: a
// printout costs the same whatever the history, no tab loses or mixes another's page, and the
// file is the pages joined in key order.
//
// Where the browser refuses the store (a setting, some private modes), the files are kept in
// memory for the session. Earlier versions of the page kept the files in localStorage; they
// are moved here on the first load, once.
'use strict';

window.kovadrinFileStore = (() => {
  const kDatabase = 'kovadrin';
  const kVersion = 1;
  const kFiles = 'files';  // a file's name -> its bytes (FILE.DAT)
  const kPages = 'pages';  // LPT1.TXT's pages, keyed 1, 2, 3, ... in the order written
  const kMarks = 'marks';  // what the store has done once
  const kPrintFile = 'LPT1.TXT';
  const kFileNames = ['FILE.DAT', kPrintFile];
  const kMovedMark = 'moved from localStorage';
  // The keys of the latest printout's pages, for its typeset copy.
  const kPrintoutMark = 'latest printout';
  const kOldPrefix = 'kovadrin/';
  // Tabs of the page tell each other the name of a file they changed.
  const kChannel = 'kovadrin files';

  const checkName = (name) => {
    if (!kFileNames.includes(name)) throw new Error(`no such file: ${name}`);
  };
  const joinBytes = (pieces) => {
    const all = new Uint8Array(pieces.reduce((sum, bytes) => sum + bytes.length, 0));
    let at = 0;
    for (const bytes of pieces) {
      all.set(bytes, at);
      at += bytes.length;
    }
    return all;
  };
  // Whether the records, newest first, hold two form feeds: then they hold the file's last
  // complete page.
  const holdLastPage = (newestFirst) => {
    let feeds = 0;
    for (const bytes of newestFirst) {
      for (let at = bytes.indexOf(0x0c); at >= 0; at = bytes.indexOf(0x0c, at + 1))
        if (++feeds === 2) return true;
    }
    return false;
  };
  // The last records that hold the file's last complete page (all, when fewer do), in order.
  const tailOf = (newestFirst) => {
    const kept = [];
    for (const bytes of newestFirst) {
      kept.push(bytes);
      if (holdLastPage(kept)) break;
    }
    return joinBytes(kept.reverse());
  };

  // ---- localStorage as earlier versions of the page used it: one character per byte.

  const storedToBytes = (text) => {
    const bytes = new Uint8Array(text.length);
    for (let at = 0; at < text.length; ++at) bytes[at] = text.charCodeAt(at) & 0xff;
    return bytes;
  };
  // The files found there (name -> bytes); none when localStorage is refused.
  const oldFiles = () => {
    const found = new Map();
    try {
      for (const name of kFileNames) {
        const text = localStorage.getItem(kOldPrefix + name);
        if (text !== null) found.set(name, storedToBytes(text));
      }
    } catch (error) {
      // Refused: nothing to move.
    }
    return found;
  };
  const forgetOldFiles = () => {
    try {
      for (const name of kFileNames) localStorage.removeItem(kOldPrefix + name);
    } catch (error) {
      // Refused: nothing was found there either.
    }
  };

  // ---- IndexedDB.

  const settled = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  // Runs `work(stores)` in one transaction over the named object stores; resolves to what the
  // work's promise gave once the transaction has committed, or rejects with the error that
  // aborted it (a QuotaExceededError when the site's quota is reached).
  const transact = (db, names, mode, work) => new Promise((resolve, reject) => {
    const transaction = db.transaction(names, mode, { durability: 'strict' });
    const stores = Object.fromEntries(names.map((name) => [name, transaction.objectStore(name)]));
    let result;
    let failure = null;
    work(stores).then((value) => { result = value; }, (error) => {
      failure = error;
      try {
        transaction.abort();
      } catch (ended) {
        // Already ending: its own error is reported.
      }
    });
    transaction.oncomplete = () => resolve(result);
    transaction.onabort = () => reject(transaction.error || failure ||
      new DOMException('The storage transaction was aborted.', 'AbortError'));
  });
  // The values of a store's records from the newest key down, read until `enough(values)`.
  const newestValues = (store, enough) => new Promise((resolve, reject) => {
    const values = [];
    const request = store.openCursor(null, 'prev');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) {
        resolve(values);
        return;
      }
      values.push(cursor.value);
      if (enough(values)) resolve(values);
      else cursor.continue();
    };
  });

  const openDatabase = () => new Promise((resolve, reject) => {
    const request = indexedDB.open(kDatabase, kVersion);
    request.onupgradeneeded = () => {
      const db = request.result;
      db.createObjectStore(kFiles);
      db.createObjectStore(kPages, { autoIncrement: true });
      db.createObjectStore(kMarks);
    };
    request.onsuccess = () => {
      const db = request.result;
      // A newer version of the page in another tab needs this one to let go.
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => reject(request.error);
  });

  // Moves the files earlier versions kept in localStorage, in one transaction, once for the
  // origin: the mark written with them keeps a second tab from moving them again. The old
  // copies are removed once the move has committed.
  const moveOldFiles = async (db) => {
    const found = oldFiles();
    if (found.size === 0) return;
    await transact(db, [kFiles, kPages, kMarks], 'readwrite', async (stores) => {
      if (await settled(stores[kMarks].get(kMovedMark))) return;
      for (const [name, bytes] of found) {
        if (name === kPrintFile) {
          if (bytes.length > 0) stores[kPages].add(bytes);
        } else if (await settled(stores[kFiles].count(name)) === 0) {
          stores[kFiles].put(bytes, name);
        }
      }
      stores[kMarks].put(true, kMovedMark);
    });
    forgetOldFiles();
  };

  const databaseStore = (db) => ({
    kept: true,
    read: (name) => {
      checkName(name);
      if (name !== kPrintFile) {
        return transact(db, [kFiles], 'readonly',
          async (stores) => (await settled(stores[kFiles].get(name))) ?? null);
      }
      return transact(db, [kPages], 'readonly', async (stores) => {
        const pages = await settled(stores[kPages].getAll());
        return pages.length === 0 ? null : joinBytes(pages);
      });
    },
    replace: (name, bytes) => {
      checkName(name);
      if (name !== kPrintFile) {
        return transact(db, [kFiles], 'readwrite', async (stores) => {
          stores[kFiles].put(bytes, name);
        });
      }
      return transact(db, [kPages, kMarks], 'readwrite', async (stores) => {
        stores[kPages].clear();
        stores[kMarks].delete(kPrintoutMark);
        if (bytes.length > 0) stores[kPages].add(bytes);
      });
    },
    createIfMissing: (name, bytes) => {
      checkName(name);
      return transact(db, [kFiles], 'readwrite', async (stores) => {
        if (await settled(stores[kFiles].count(name)) === 0) stores[kFiles].put(bytes, name);
      });
    },
    appendPage: (page) => transact(db, [kPages], 'readwrite',
      (stores) => settled(stores[kPages].add(page))),
    markPrintout: (keys) => transact(db, [kMarks], 'readwrite', async (stores) => {
      stores[kMarks].put(keys, kPrintoutMark);
    }),
    // A page of the printout gone (LPT1.TXT replaced since) leaves it unknown.
    latestPrintout: () => transact(db, [kPages, kMarks], 'readonly', async (stores) => {
      const keys = await settled(stores[kMarks].get(kPrintoutMark));
      if (!Array.isArray(keys) || keys.length === 0) return null;
      const pages = await Promise.all(keys.map((key) => settled(stores[kPages].get(key))));
      return pages.every((bytes) => bytes instanceof Uint8Array) ? joinBytes(pages) : null;
    }),
    latestPages: () => transact(db, [kPages], 'readonly', async (stores) => {
      const newestFirst = await newestValues(stores[kPages], holdLastPage);
      return newestFirst.length === 0 ? null : tailOf(newestFirst);
    }),
  });

  // The same calls over files kept in memory, for a session whose storage is refused. It
  // starts with what localStorage held, when that can still be read.
  const memoryStore = () => {
    const files = oldFiles();
    const printed = files.get(kPrintFile);
    files.delete(kPrintFile);
    let pages = printed && printed.length > 0 ? [printed] : [];
    let firstKey = 1;  // the key of pages[0]; keys go on counting when the file is replaced
    let printoutKeys = null;
    return {
      kept: false,
      read: async (name) => {
        checkName(name);
        if (name !== kPrintFile) return files.get(name) ?? null;
        return pages.length === 0 ? null : joinBytes(pages);
      },
      replace: async (name, bytes) => {
        checkName(name);
        if (name !== kPrintFile) files.set(name, bytes.slice());
        else {
          firstKey += pages.length;
          pages = bytes.length > 0 ? [bytes.slice()] : [];
          printoutKeys = null;
        }
      },
      createIfMissing: async (name, bytes) => {
        checkName(name);
        if (!files.has(name)) files.set(name, bytes.slice());
      },
      appendPage: async (page) => firstKey + pages.push(page.slice()) - 1,
      markPrintout: async (keys) => {
        printoutKeys = keys.slice();
      },
      latestPrintout: async () => {
        if (!printoutKeys || printoutKeys.some((key) => key < firstKey)) return null;
        return joinBytes(printoutKeys.map((key) => pages[key - firstKey]));
      },
      latestPages: async () => (pages.length === 0 ? null : tailOf([...pages].reverse())),
    };
  };

  // Opens the page's files: resolves to the store, with
  //   kept                     false when the files live only as long as the session
  //   read(name)               the file's bytes, or null when there is none
  //   replace(name, bytes)     the file replaced whole (LPT1.TXT: its pages become these bytes)
  //   createIfMissing(name, bytes)
  //   appendPage(bytes)        one printed page added at the end of LPT1.TXT; resolves to its key
  //   markPrintout(keys)       the pages (their keys) of the printout just ended
  //   latestPrintout()         the pages of the printout marked last, joined, or null when not
  //                            known (none marked, or LPT1.TXT replaced since)
  //   latestPages()            the end of LPT1.TXT that holds its last complete page, or null
  //   onChange(listener)       listener(name) after a file changes, in this tab or another
  // Every call that writes resolves once the change is stored, or rejects with the browser's
  // error (a QuotaExceededError when the site's quota is reached) and changes nothing.
  const open = async () => {
    let store;
    try {
      const db = await openDatabase();
      await moveOldFiles(db);
      store = databaseStore(db);
    } catch (error) {
      console.warn(`The browser refuses the page's storage: ${error && error.message}`);
      store = memoryStore();
    }
    const listeners = [];
    const changed = (name) => listeners.forEach((listener) => listener(name));
    let channel = null;
    if (store.kept && typeof BroadcastChannel === 'function') {
      channel = new BroadcastChannel(kChannel);
      channel.onmessage = (event) => {
        if (kFileNames.includes(event.data)) changed(event.data);
      };
    }
    // Once the user has something to keep, the browser is asked to keep the files through disk
    // pressure (persistent storage; some browsers ask the user, others decide alone).
    let persistenceAsked = !store.kept;
    const askToPersist = () => {
      if (persistenceAsked) return;
      persistenceAsked = true;
      navigator.storage?.persist?.().catch(() => {});
    };
    // Both resolve to what the write resolved to.
    const announcing = (name, write) => write.then((result) => {
      changed(name);
      channel?.postMessage(name);
      return result;
    });
    const keeping = (name, write) => announcing(name, write).then((result) => {
      askToPersist();
      return result;
    });
    return {
      kept: store.kept,
      read: store.read,
      latestPages: store.latestPages,
      latestPrintout: store.latestPrintout,
      markPrintout: store.markPrintout,
      replace: (name, bytes) => keeping(name, store.replace(name, bytes)),
      createIfMissing: (name, bytes) => announcing(name, store.createIfMissing(name, bytes)),
      appendPage: (page) => keeping(kPrintFile, store.appendPage(page)),
      onChange: (listener) => listeners.push(listener),
    };
  };

  return { open, joinBytes };
})();
