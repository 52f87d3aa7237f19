{
    "GD": "battlegulper2"
}
