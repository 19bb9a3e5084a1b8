// A layer with no modules yet still makes a library.
