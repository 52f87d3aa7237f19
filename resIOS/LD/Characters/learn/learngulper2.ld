{
    "GD": "learngulper2"
}
