// qvrutil: tests of this concern are added here.
