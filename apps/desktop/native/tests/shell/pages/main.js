window.mainRan = true;
