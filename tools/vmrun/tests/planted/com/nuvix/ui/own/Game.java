package com.nuvix.ui.own;

/** An application's class in a package of its own below one of the library's. */
public class Game {
    public static void main(String[] args) {
        System.out.println("own package ran");
    }
}
