window.aboutRan = true;
