// Placeholder so a module without sources still makes a library.
